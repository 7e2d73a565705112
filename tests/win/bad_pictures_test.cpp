// Every file of tests/fixtures/bad_pictures through the picture loader, plus the
// cases only a running system makes: a locked file, a directory named like a
// picture, a file gone since it was listed, names outside the code page and
// paths beyond MAX_PATH. Broken files are errors, good ones load, and loading
// them again and again leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/support/soak_support.h"
#include "platform/file_lister_win.h"
#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"

#include <psapi.h>  // after windows.h

using namespace sorvane;

namespace {

std::wstring Folder(const char* name = "bad_pictures") {
  std::wstring w = L"Z:";
  for (char c : std::string(SORVANE_TEST_FIXTURES) + "/" + name) w += c == '/' ? L'\\' : wchar_t(c);
  return w;
}

std::vector<std::wstring> FixtureNames(const char* folder = "bad_pictures") {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder(folder) + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

bool IsGood(const std::wstring& name) { return name.rfind(L"good.", 0) == 0; }

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? char(c) : '?';
  return s;
}

const char* Describe(PictureError e) {
  switch (e) {
    case PictureError::None: return "none";
    case PictureError::Unreadable: return "unreadable";
    case PictureError::TooLarge: return "too large";
    case PictureError::NotAPicture: return "not a picture";
    case PictureError::NoMemory: return "no memory";
  }
  return "?";
}

void RemoveAll(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveAll(full);
      else
        DeleteFileW(full.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

// A scratch folder of its own, with copies of fixtures under chosen names.
class Scratch {
 public:
  Scratch() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    dir_ = ExtendedLengthPath(std::wstring(tmp) + L"sorvane-bad-pictures-" + std::to_wstring(GetCurrentProcessId()));
    RemoveAll(dir_);
    CreateDirectoryW(dir_.c_str(), nullptr);
  }
  ~Scratch() { RemoveAll(dir_); }
  const std::wstring& dir() const { return dir_; }
  std::wstring Copy(const std::wstring& fixture, const std::wstring& as) const {
    const std::wstring to = dir_ + L"\\" + as;
    EXPECT_TRUE(CopyFileW((Folder() + L"\\" + fixture).c_str(), to.c_str(), FALSE)) << Narrow(as);
    return to;
  }

 private:
  std::wstring dir_;
};

class BadPictures : public ::testing::Test {
  ComScope com_;
};

TEST_F(BadPictures, EveryBrokenFixtureIsAnErrorAndEveryGoodOneLoads) {
  const auto names = FixtureNames();
  ASSERT_GT(names.size(), 20u) << "fixtures missing: run tests/fixtures/make_fixtures.py";
  for (const auto& name : names) {
    const PictureImage p = LoadPictureImage(Folder() + L"\\" + name);
    std::printf("  %-28s %s%s\n", Narrow(name).c_str(), Describe(p.error), p.image ? " (drawn)" : "");
    if (IsGood(name)) {
      EXPECT_EQ(p.error, PictureError::None) << Narrow(name);
      EXPECT_TRUE(p.image) << Narrow(name);
    } else {
      EXPECT_FALSE(p.image) << Narrow(name) << " was drawn";
      // An empty image with no error would pass a failure off as a success.
      EXPECT_NE(p.error, PictureError::None) << Narrow(name) << " gave no image and no error";
    }
  }
}

// The imaging component's kinds (PNG, TIFF, WebP): whole, and through the
// picture source that stages them, opened and drawn at both sizes.
TEST_F(BadPictures, EveryBrokenImagingFixtureIsAnErrorOrStagesNothingAndEveryGoodOneLoads) {
  const auto names = FixtureNames("bad_imaging");
  ASSERT_GT(names.size(), 10u) << "fixtures missing: run tests/fixtures/make_fixtures.py";
  for (const auto& name : names) {
    const std::wstring path = Folder("bad_imaging") + L"\\" + name;
    const PictureImage p = LoadPictureImage(path);
    std::printf("  %-28s %s%s\n", Narrow(name).c_str(), Describe(p.error), p.image ? " (drawn)" : "");
    PictureSource source = PictureSource::Open(path);
    bool drawn = false;
    if (source) {
      OwnedPlane scaled(std::min(source.width(), 20), std::min(source.height(), 15));
      OwnedPlane part(std::min(source.width(), 7), std::min(source.height(), 5));
      drawn = source.DrawScaled(scaled.plane()) &&
              source.DrawRegion(PixelRect{0, 0, part.plane().width, part.plane().height}, part.plane());
    } else {
      EXPECT_NE(source.error(), PictureError::None) << Narrow(name) << " opened nothing and gave no error";
    }
    if (IsGood(name)) {
      EXPECT_EQ(p.error, PictureError::None) << Narrow(name);
      EXPECT_TRUE(p.image) << Narrow(name);
      EXPECT_TRUE(drawn) << Narrow(name);
    } else {
      EXPECT_FALSE(p.image) << Narrow(name) << " was drawn";
      EXPECT_NE(p.error, PictureError::None) << Narrow(name) << " gave no image and no error";
      EXPECT_FALSE(drawn) << Narrow(name) << " was staged";
    }
  }
}

TEST_F(BadPictures, LockedFilesDirectoriesAndVanishedFilesAreUnreadable) {
  Scratch scratch;
  const std::wstring locked = scratch.Copy(L"good.jpg", L"locked.jpg");
  const std::wstring gone = scratch.Copy(L"good.bmp", L"gone.bmp");
  const std::wstring directory = scratch.dir() + L"\\x.jpg";
  ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
  ASSERT_TRUE(DeleteFileW(gone.c_str()));
  {
    // Another process holding the file with no sharing looks the same from here.
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    for (const auto& path : {locked, gone, directory}) {
      const PictureImage p = LoadPictureImage(path);
      EXPECT_FALSE(p.image) << Narrow(path);
      EXPECT_EQ(p.error, PictureError::Unreadable) << Narrow(path) << ": " << Describe(p.error);
    }
    CloseHandle(lock);
  }
  // The lock was the only thing wrong with it.
  EXPECT_TRUE(LoadPictureImage(locked).image);
}

TEST_F(BadPictures, NamesOutsideTheCodePageAndLongPathsLoad) {
  Scratch scratch;
  std::vector<std::wstring> paths;
  for (const wchar_t* name : {L"写真の海.jpg", L"Café Noël.bmp", L"\U0001F600 smile.gif", L"Ωμέγα.wmf",
                              L"ﾊﾟﾉﾗﾏ.jpg"}) {
    const std::wstring ext = std::wstring(name).substr(std::wstring(name).size() - 4);
    paths.push_back(scratch.Copy(L"good" + ext, name));
  }
  // Nested folders take the path well past MAX_PATH.
  std::wstring deep = scratch.dir();
  for (int i = 0; i < 6; ++i) {
    deep += L"\\" + std::wstring(50, wchar_t(L'a' + i));
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  }
  ASSERT_TRUE(CopyFileW((Folder() + L"\\good.jpg").c_str(), (deep + L"\\deep.jpg").c_str(), FALSE));
  paths.push_back(deep + L"\\deep.jpg");
  ASSERT_GT(paths.back().size(), 300u);
  for (const auto& path : paths) {
    const PictureImage p = LoadPictureImage(ExtendedLengthPath(path));
    EXPECT_EQ(p.error, PictureError::None) << Narrow(path);
    EXPECT_TRUE(p.image) << Narrow(path);
  }
}

// Files far larger than any picture: one past the loader's limit is not read at
// all, one under it is read and refused, and neither leaves its size behind.
TEST_F(BadPictures, HugeFilesAreRefusedWithoutKeepingTheirMemory) {
  Scratch scratch;
  // Made by moving the end of an empty file, which takes no disk where the
  // file system leaves the gap unallocated.
  auto makeSparse = [&](const std::wstring& name, LONGLONG size) {
    const std::wstring path = scratch.dir() + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = size;
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    return path;
  };
  auto workingSet = [] {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.WorkingSetSize;
  };
  const std::wstring pastLimit = makeSparse(L"past_the_limit.jpg", 300ll << 20);
  const std::wstring underLimit = makeSparse(L"zeros.bmp", 120ll << 20);
  const size_t before = workingSet();
  const PictureImage past = LoadPictureImage(pastLimit);
  EXPECT_FALSE(past.image);
  EXPECT_EQ(past.error, PictureError::Unreadable) << Describe(past.error);
  const PictureImage under = LoadPictureImage(underLimit);
  EXPECT_FALSE(under.image);
  EXPECT_NE(under.error, PictureError::None);
  const size_t after = workingSet();
  std::printf("  working set %.1f MB before, %.1f MB after\n", before / 1048576.0, after / 1048576.0);
  EXPECT_LT(after, before + (16u << 20)) << "the file's bytes stayed in memory";
}

TEST_F(BadPictures, LoadingAgainAndAgainLeavesNoObjectsOrMemoryBehind) {
  const long probe = e2e::CountGdiObjects(GetCurrentProcess());
  if (probe < 0) GTEST_SKIP() << "GDI objects of this process cannot be counted on this system";
  Scratch scratch;
  std::vector<std::wstring> paths;
  for (const auto& name : FixtureNames()) paths.push_back(Folder() + L"\\" + name);
  paths.push_back(scratch.dir() + L"\\missing.jpg");
  const std::wstring locked = scratch.Copy(L"good.gif", L"locked.gif");
  HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  paths.push_back(locked);

  auto memory = [] {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.WorkingSetSize;
  };
  long gdiBase = 0;
  size_t memoryBase = 0;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& path : paths) {
      PictureImage p = LoadPictureImage(path);
      (void)p;
    }
    // The first round may set up the decoders for good.
    if (round == 1) {
      gdiBase = e2e::CountGdiObjects(GetCurrentProcess());
      memoryBase = memory();
    }
  }
  const long gdi = e2e::CountGdiObjects(GetCurrentProcess());
  const size_t mem = memory();
  std::printf("  %zu files x %d rounds: gdi %ld -> %ld, working set %.1f -> %.1f MB\n", paths.size(), kRounds,
              gdiBase, gdi, memoryBase / 1048576.0, mem / 1048576.0);
  EXPECT_EQ(gdi, gdiBase) << "GDI objects left behind by loading";
  // Wine's OleLoadPicture itself keeps about 20 KB of every refused broken_lzw.gif
  // (a bare loop over it does the same), so the bound allows for that.
  EXPECT_LT(mem, memoryBase + (4u << 20)) << "memory grows with every load";
  CloseHandle(lock);
}

}  // namespace
