#pragma once
// The imaging kind's file names: what the imaging component's decoders say they
// read, as scan patterns. Portable: the decoders' lists come in as text.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Bounds on what a decoder's list can make of the scan: longer extensions are
// dropped, and patterns beyond the cap are not taken.
inline constexpr size_t kMaxImagingExtensionLength = 16;  // after the dot
inline constexpr size_t kMaxImagingPatterns = 256;

// The extensions of the fifth kind that the program decodes itself (libwebp),
// listed whether the system has a decoder for them or not, as one decoder's list.
inline constexpr char16_t kLinkedDecoderExtensions[] = u".webp";

// The extensions of one decoder's list (".png", ".tif,.tiff", ".jpg;.jpeg" —
// Windows separates them with commas, Wine with either), each lower-cased with
// its dot, in the order given: blanks around an item are dropped, an item
// without its dot gains one, and an item that is not a plain extension
// (wildcards, separators, a second dot, non-ASCII, too long) is left out.
std::vector<std::u16string> ParseDecoderExtensions(std::u16string_view list);

// The imaging kind's patterns ("\\*.png", ...) from every decoder's list: each
// extension once, none a listed kind owns, in binary order of the extension
// so that the scan's order does not depend on the order decoders were installed.
std::vector<std::u16string> ImagingPatterns(std::span<const std::u16string> decoderLists);

}  // namespace sorvane
