#pragma once
// The kinds of picture the show knows, one row each: the file names a scan
// lists, the settings key that switches the kind, the text of its row in the
// dialog, and what normally reads its files. The scan, the settings, the
// dialog and its keys all take the kinds from kPictureKinds, so a new kind is a
// new row (and, in the dialog, the place of its row).
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace sorvane {

// A kind's index in kPictureKinds. Named are the kinds that code asks for by
// name; a kind added at the end needs no name.
enum class PictureKind : uint8_t { Bmp, Gif, Jpeg, Wmf, Imaging };

// Where a kind's file names come from.
enum class KindNames : uint8_t {
  Listed,      // its patterns, below
  FromImaging  // whatever the imaging component's decoders say they read, known at run time
                // (ImagingPatterns), less the names a listed kind owns
};

// Where a kind's key stands in the settings file.
enum class KeyPlace : uint8_t {
  WithTheKinds,  // among the four kind keys the file has always had, between the folder and the cuts
  Appended,      // after every older key, so that older versions read the file as they always did
};

// What normally reads a kind's files. Informational: how a listed file is
// decoded is decided by its bytes, whatever its name says.
enum class KindDecoder : uint8_t { PictureLoader, ImagingComponent };

struct PictureKindRow {
  KindNames names;
  // Appended to the folder text as they are, in this order; a file's
  // extension is its pattern's text after "\*". Empty for FromImaging.
  std::span<const std::u16string_view> patterns;
  std::u16string_view key;  // the settings key of the kind's flag
  int16_t missing;          // the flag when its key is missing or empty
  KeyPlace keyPlace;
  std::u16string_view label;  // the dialog's label beside the kind's mark
  KindDecoder decoder;
};

namespace kind_patterns {
// Cameras name JPEG files .jpeg as well as .jpg.
inline constexpr std::u16string_view kBmp[] = {u"\\*.bmp"}, kGif[] = {u"\\*.gif"},
                                     kJpeg[] = {u"\\*.jpg", u"\\*.jpeg"}, kWmf[] = {u"\\*.wmf"};
}  // namespace kind_patterns

// In the order every scan pass takes them. Missing means on for every kind:
// a file of a version that knew fewer kinds gains the new ones.
inline constexpr PictureKindRow kPictureKinds[] = {
    {KindNames::Listed, kind_patterns::kBmp, u"画像種類_0", 1, KeyPlace::WithTheKinds, u"*.bmp",
     KindDecoder::PictureLoader},
    {KindNames::Listed, kind_patterns::kGif, u"画像種類_1", 1, KeyPlace::WithTheKinds, u"*.gif",
     KindDecoder::PictureLoader},
    {KindNames::Listed, kind_patterns::kJpeg, u"画像種類_2", 1, KeyPlace::WithTheKinds, u"*.jpg",
     KindDecoder::PictureLoader},
    {KindNames::Listed, kind_patterns::kWmf, u"画像種類_3", 1, KeyPlace::WithTheKinds, u"*.wmf",
     KindDecoder::PictureLoader},
    {KindNames::FromImaging, {}, u"画像種類_4", 1, KeyPlace::Appended, u"*.png 他",
     KindDecoder::ImagingComponent},
};

inline constexpr int kKindCount = int(std::size(kPictureKinds));

// The listed kind whose extension (ASCII letters in either case) ends path;
// the imaging component's kind for every other name.
PictureKind KindOfPath(std::u16string_view path) noexcept;

// True when ext (with its dot, e.g. ".JPEG") belongs to a listed kind.
bool IsListedExtension(std::u16string_view ext) noexcept;

}  // namespace sorvane
