#include "pictures/imaging_formats_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pictures/folder_scan.h"
#include "pictures/imaging_formats.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
#include "platform/text_win.h"
#include "win/stand_in_decoder.h"

using namespace sorvane;
using sorvane::testing::StandInDecoder;

namespace {

using Texts = std::vector<std::u16string>;

// Compares exactly, case and leading backslash included, so patterns must come out in lower case
// to be found.
bool Has(const Texts& patterns, std::u16string_view p) {
  return std::find(patterns.begin(), patterns.end(), p) != patterns.end();
}

// The component's decoders' extensions and the program's own decoders'.
Texts Discovered() {
  std::vector<std::u16string> lists = InstalledDecoderExtensionLists();
  lists.emplace_back(kLinkedDecoderExtensions);
  return ImagingPatterns(lists);
}

// For failure messages. Each unit is cut to one char, which is right for ASCII patterns only.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// A fresh folder under the temporary folder holding empty files of the names given.
class FolderOf {
 public:
  explicit FolderOf(const Texts& names) : names_(names) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    path = FromWide(std::wstring_view(temp, n)) + u"sorvane_formats_" + FromWide(std::to_wstring(GetCurrentProcessId()));
    CreateDirectoryW(AsWide(path), nullptr);
    // Each temporary handle closes at the end of its statement, leaving the file free for the scan
    // and for deletion.
    for (const auto& name : names_) UniqueFile(CreateFileW(AsWide(path + u"\\" + name), GENERIC_WRITE, 0, nullptr,
                                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // RemoveDirectoryW takes only an empty folder, so the files go first.
  ~FolderOf() {
    for (const auto& name : names_) DeleteFileW(AsWide(path + u"\\" + name));
    RemoveDirectoryW(AsWide(path));
  }
  // A copy's destructor would delete the files while the other object still needs them.
  FolderOf(const FolderOf&) = delete;
  FolderOf& operator=(const FolderOf&) = delete;

  std::u16string path;

 private:
  Texts names_;
};

}  // namespace

TEST(InstalledImagingPatterns, TheSystemsOwnDecodersGiveTheFifthKind) {
  const Texts patterns = Discovered();
  // PNG and TIFF are always there, WebP through libwebp; the classic kinds keep their own extensions.
  for (const auto p : {u"\\*.png", u"\\*.tif", u"\\*.tiff", u"\\*.webp"}) EXPECT_TRUE(Has(patterns, p)) << Narrow(p);
  for (const auto p : {u"\\*.bmp", u"\\*.gif", u"\\*.jpg", u"\\*.jpeg", u"\\*.wmf"}) EXPECT_FALSE(Has(patterns, p));
  EXPECT_TRUE(std::is_sorted(patterns.begin(), patterns.end()));
  // The kept answer is the one the component gives.
  EXPECT_EQ(InstalledImagingPatterns(), patterns);
}

TEST(InstalledImagingPatterns, ADecoderInstalledLaterIsFoundByItsExtensions) {
  EXPECT_FALSE(Has(Discovered(), u"\\*.heic"));
  {
    // Mixes comma, semicolon and capitals: .HEIF has to come out as \*.heif. The next list has
    // spaces around its extension, which must be trimmed.
    const StandInDecoder heif(L"{5D4A7C4E-5A0B-4C1D-9E2F-000000000016}", L"Stand-in HEIF Decoder",
                              L".heic,.HEIF;.hif");
    const StandInDecoder webp(L"{5D4A7C4E-5A0B-4C1D-9E2F-000000000017}", L"Stand-in WebP Decoder", L" .webp ");
    ASSERT_TRUE(heif.ok() && webp.ok());
    const Texts patterns = Discovered();
    for (const auto p : {u"\\*.heic", u"\\*.heif", u"\\*.hif", u"\\*.webp", u"\\*.png"})
      EXPECT_TRUE(Has(patterns, p)) << Narrow(p);
  }
  // (.webp stays: libwebp reads it whatever is registered.)
  EXPECT_FALSE(Has(Discovered(), u"\\*.heic")) << "gone with its registration";
}

TEST(InstalledImagingPatterns, TheScanFindsPngTiffAndAStandInsFormatsInOneSortedList) {
  const StandInDecoder heif(L"{5D4A7C4E-5A0B-4C1D-9E2F-000000000018}", L"Stand-in HEIF Decoder", L".heic,.heif");
  ASSERT_TRUE(heif.ok());
  // Out of order and in mixed case on purpose. B.TIF must match \*.tif, and f.txt must be left
  // out.
  const FolderOf folder({u"c.png", u"B.TIF", u"a.tiff", u"d.bmp", u"e.heic", u"f.txt"});
  const int16_t kinds[5] = {1, 1, 1, 1, 1};
  PictureList list;
  ScanPictureFolder(folder.path, kinds, Discovered(), list, SystemFileLister());
  // The found files start at index 1, so the range skips entry 0 and takes count entries.
  const Texts found(list.files.begin() + 1, list.files.begin() + 1 + list.count);
  const std::u16string at = folder.path + u"\\";
  // Capitals sort before small letters, so B.TIF precedes a.tiff. d.bmp, a classic kind, falls
  // between c.png and e.heic, showing that the kinds are merged and not listed one after another.
  EXPECT_EQ(found, (Texts{at + u"B.TIF", at + u"a.tiff", at + u"c.png", at + u"d.bmp", at + u"e.heic"}));
}
