#pragma once
// The emergence blend: each frame moves from the desktop copy towards the staged
// picture by a strength k in percent, exactly as the double-precision formula
//   round-half-even(base + ((double)(pic - base) / 100.0) * k)
// gives it; a result outside 0..255 keeps the frame's previous byte. The fourth
// byte of every frame pixel is left as it is.
#include <cstdint>

#include "base/pixel_plane.h"

namespace sorvane {

// Blends rect of desktop and picture at strength k into frame; the rect is clipped
// to all three planes. Chooses the fastest kernel the CPU supports and allocates
// nothing.
void BlendRect(const PixelPlane& desktop, const PixelPlane& picture, const PixelPlane& frame, PixelRect rect,
               int k);

// One row of n pixels; the building block of BlendRect, for callers that yield
// between rows.
void BlendRow(const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n, int k);

// The byte the formula gives for one channel, or -1 when it falls outside 0..255.
int BlendReference(int base, int pic, int k);

// The kernels behind BlendRow. All give the same bytes; tests and benchmarks pick
// one explicitly, the show takes BestBlendKernel().
enum class BlendKernel { Scalar, Sse2, Ssse3, Avx2, Avx512 };

bool BlendKernelSupported(BlendKernel kernel);
BlendKernel BestBlendKernel();
const char* BlendKernelName(BlendKernel kernel);

// BlendRow with the given kernel; an unsupported one falls back to Scalar.
void BlendRowWith(BlendKernel kernel, const uint8_t* desktop, const uint8_t* picture, uint8_t* frame, int n,
                  int k);

}  // namespace sorvane
