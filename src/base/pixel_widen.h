#pragma once
// Three-byte pixels (blue, green, red) widened to the planes' four bytes. A
// decoder hands its own three-byte format over far more cheaply than the
// system's converter to four bytes, and the widening costs less than the
// converter's copy.
#include <cstdint>

namespace sorvane {

// Widens in place one row of width pixels of a plane: its three-byte pixels
// start width bytes into the row (so they end where the four-byte row ends),
// and each is read before anything is written over it. The fourth byte is 0.
void WidenBgrRowInPlace(uint8_t* row, int width) noexcept;

}  // namespace sorvane
