#pragma once
// The imaging kind's scan patterns on this system, from the imaging component's
// installed decoders.
#include <string>
#include <vector>

namespace sorvane {

// Every decoder's declared extension list, as the component gives it; empty
// where the component is missing. Asks the component each time.
std::vector<std::u16string> InstalledDecoderExtensionLists() noexcept;

// ImagingPatterns over the installed decoders, found at the first call and kept
// for the process: decoders installed later count from the next start.
const std::vector<std::u16string>& InstalledImagingPatterns() noexcept;

}  // namespace sorvane
