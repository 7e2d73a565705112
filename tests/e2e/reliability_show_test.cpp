// The show left running on a folder nobody curated: every broken picture of the
// fixtures beside good ones, a file that vanishes after the scan, one locked by
// another process, a directory named like a picture. It must keep going with its
// objects and memory flat, and still end on a key press. SORVANE_SOAK_SECONDS
// makes the run long (scripts/soak).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e/support/saver_process.h"
#include "e2e/support/screen_capture.h"
#include "e2e/support/show_support.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kWindowAppears = kStarts;
constexpr DWORD kEndsAfterKey = kReacts;
constexpr DWORD kShortRunSeconds = 36;
// A show of a few pictures goes round them within this, however busy the machine.
constexpr DWORD kGoesRound = 180000;

struct Sample {
  DWORD at;  // ms since the window appeared
  GuiObjects objects;
  MemoryFigures memory;
};

double Mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void Print(const Sample& s) {
  std::printf("  %7.1f s  gdi %5ld  user %4ld  working set %7.1f MB  private %7.1f MB  virtual %7.1f MB  "
              "pagefile %7.1f MB\n",
              s.at / 1000.0, s.objects.gdi, s.objects.user, Mb(s.memory.workingSet), Mb(s.memory.privateBytes),
              Mb(s.memory.virtualSize), Mb(s.memory.pagefile));
  std::fflush(stdout);
}

// Which fixtures a soak runs over (SORVANE_SOAK_PICTURES): good only or broken
// only tells a leak of staging from one of refusing.
enum class Fixtures { All, Good, Bad };

Fixtures FixturesFromEnvironment() {
  const std::wstring v = TextFromEnvironment(L"SORVANE_SOAK_PICTURES");
  return v == L"good" ? Fixtures::Good : v == L"bad" ? Fixtures::Bad : Fixtures::All;
}

const char* Name(Fixtures f) { return f == Fixtures::Good ? "good" : f == Fixtures::Bad ? "broken" : "good and broken"; }

std::vector<std::wstring> FixtureNames(Fixtures which) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW((BadPicturesFolder() + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const bool good = std::wstring(found.cFileName).rfind(L"good.", 0) == 0;
    if (which == Fixtures::All || good == (which == Fixtures::Good)) names.push_back(found.cFileName);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

// Holds a file open with no sharing, as another program might.
class LockedFile {
 public:
  explicit LockedFile(const std::wstring& path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~LockedFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool locked() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// Ends the show the way the user does and checks that it went cleanly.
void EndWithKey(SaverProcess& saver, HWND show) {
  SetForegroundWindow(show);
  PressKey(VK_SPACE);
  EXPECT_TRUE(saver.WaitForExit(kEndsAfterKey)) << "a key press did not end the show";
  EXPECT_EQ(saver.ExitCode(), 0u);
}

TEST(ReliabilityShow, MixedFolderRunsWithFlatObjectsAndMemory) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(L"pics");
  const Fixtures fixtures = FixturesFromEnvironment();
  const std::vector<std::wstring> names = FixtureNames(fixtures);
  ASSERT_GT(CopyFiles(BadPicturesFolder(), pics, names), fixtures == Fixtures::Good ? 3 : 16);
  const std::wstring good = BadPicturesFolder() + L"\\good.jpg";
  if (fixtures != Fixtures::Good) {
    // Sorted last, so it is gone long before its turn comes.
    ASSERT_TRUE(CopyFileW(good.c_str(), (pics + L"\\zz_vanishes.jpg").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(good.c_str(), (pics + L"\\locked.jpg").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW((pics + L"\\x.jpg").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((pics + L"\\folder.bmp").c_str(), nullptr));
  }
  LockedFile lock(pics + L"\\locked.jpg");
  ASSERT_TRUE(fixtures == Fixtures::Good || lock.locked());
  // The show records its stagings (the first 256): their pace gives the count of a long run.
  const std::wstring tracePath = folder.dir() + L"\\trace.txt";
  ScopedEnvironmentVariable trace(L"SORVANE_SHOW_TRACE", tracePath);

  const DWORD seconds = SecondsFromEnvironment(L"SORVANE_SOAK_SECONDS", kShortRunSeconds);
  const bool longRun = seconds > 120;
  // One cut makes a cycle four frames, so the short run still sees several
  // passes; the long run uses the dialog's smallest offer.
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = longRun ? 10 : 1;
  WriteSettingsFile(folder, settings);

  const DWORD runMs = seconds * 1000;
  const DWORD sampleEvery = longRun ? 10000 : 1500;
  // Everything a first pass creates exists by then; later growth is a leak.
  const DWORD settledAt = std::max<DWORD>(15000, runMs / 4);

  SaverProcess saver(folder, L"/s");
  ASSERT_TRUE(saver.started());
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr) << "the show did not start";
  if (fixtures != Fixtures::Good) { ASSERT_TRUE(DeleteFileW((pics + L"\\zz_vanishes.jpg").c_str())); }

  std::printf("show soak: %lu s, %d cuts, %zu %s fixtures; %s\n", seconds, settings.emergeCuts, names.size(),
              Name(fixtures), GuiObjectsMethod().c_str());
  std::vector<Sample> samples;
  std::set<uint64_t> screens;  // what the middle of the screen has shown
  const RECT middle{512 - 64, 384 - 48, 512 + 64, 384 + 48};
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD now = GetTickCount() - start;
    ASSERT_TRUE(saver.Running()) << "the saver died after " << now / 1000.0 << " s, exit code " << std::hex
                                 << saver.ExitCode();
    ASSERT_TRUE(Responds(show, kReacts)) << "the show stopped answering after " << now / 1000.0 << " s";
    screens.insert(ScreenHash(middle));
    samples.push_back({now, CountGuiObjects(saver.handle(), saver.pid()), ProcessMemory(saver.handle())});
    if (longRun || samples.size() % 5 == 1) Print(samples.back());
    if (now >= runMs) break;
    for (DWORD waited = 0; waited < sampleEvery; waited += 100) {
      PumpMessages(100);
      screens.insert(ScreenHash(middle));
    }
  }
  Print(samples.back());
  EXPECT_TRUE(ChildProcesses(saver.pid()).empty());
  // Good pictures keep coming round, so a running show keeps changing the screen;
  // a slow machine may need longer than the run to show three.
  // Broken pictures stage the plain desktop, so only good ones change it.
  if (fixtures != Fixtures::Bad) {
    WaitUntil([&] { return screens.insert(ScreenHash(middle)), screens.size() >= 3 || !saver.Running(); },
              kGoesRound);
    EXPECT_GE(screens.size(), 3u) << "the screen hardly changed: the show is stuck";
  }

  // The baseline is the highest figure of the settled stretch's first samples, so
  // objects that exist only for part of a cycle do not look like growth.
  Sample base{};
  base.objects.gdi = base.objects.user = -1;
  size_t firstLate = samples.size();
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].at < settledAt) continue;
    if (samples[i].at > settledAt + 3 * sampleEvery) {
      firstLate = i;
      break;
    }
    base.objects.gdi = std::max(base.objects.gdi, samples[i].objects.gdi);
    base.objects.user = std::max(base.objects.user, samples[i].objects.user);
    base.memory.workingSet = std::max(base.memory.workingSet, samples[i].memory.workingSet);
    base.memory.virtualSize = std::max(base.memory.virtualSize, samples[i].memory.virtualSize);
  }
  ASSERT_LT(firstLate, samples.size()) << "the run is too short to judge";
  constexpr long kObjectNoise = 3;
  constexpr size_t kMemoryNoise = 12u << 20;
  Sample top = base;
  for (size_t i = firstLate; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    top.objects.gdi = std::max(top.objects.gdi, s.objects.gdi);
    top.objects.user = std::max(top.objects.user, s.objects.user);
    top.memory.workingSet = std::max(top.memory.workingSet, s.memory.workingSet);
    top.memory.virtualSize = std::max(top.memory.virtualSize, s.memory.virtualSize);
    if (base.objects.gdi >= 0) {
      EXPECT_LE(s.objects.gdi, base.objects.gdi + kObjectNoise) << "GDI objects grow, at " << s.at / 1000.0 << " s";
    }
    EXPECT_LE(s.objects.user, base.objects.user + kObjectNoise) << "USER objects grow, at " << s.at / 1000.0 << " s";
    EXPECT_LE(s.memory.workingSet, base.memory.workingSet + kMemoryNoise)
        << "working set grows, at " << s.at / 1000.0 << " s";
    if (base.memory.virtualSize) {
      EXPECT_LE(s.memory.virtualSize, base.memory.virtualSize + kMemoryNoise)
          << "virtual size grows, at " << s.at / 1000.0 << " s";
    }
  }
  std::printf("%zu different screens seen\n", screens.size());
  std::printf("settled at %.0f s: gdi %ld, user %ld, working set %.1f MB, virtual %.1f MB; "
              "highest later: gdi %ld, user %ld, working set %.1f MB, virtual %.1f MB\n",
              settledAt / 1000.0, base.objects.gdi, base.objects.user, Mb(base.memory.workingSet),
              Mb(base.memory.virtualSize), top.objects.gdi, top.objects.user, Mb(top.memory.workingSet),
              Mb(top.memory.virtualSize));
  // Private bytes may climb slowly without crossing the noise bound of a short
  // run: their slope after settling is the figure to watch.
  std::vector<std::pair<double, double>> privateAfter, workingAfter;
  for (const Sample& s : samples) {
    if (s.at < settledAt) continue;
    // Wine leaves PrivateUsage 0; its pagefile figure counts the same private commit.
    const size_t privateBytes = s.memory.privateBytes ? s.memory.privateBytes : s.memory.pagefile;
    privateAfter.push_back({s.at / 3600000.0, Mb(privateBytes)});
    workingAfter.push_back({s.at / 3600000.0, Mb(s.memory.workingSet)});
  }
  const double privateSlope = Slope(privateAfter), workingSlope = Slope(workingAfter);
  std::printf("after settling (%zu samples from %.0f s): private bytes %.1f -> %.1f MB, slope %+.2f MB/h; "
              "working set slope %+.2f MB/h\n",
              privateAfter.size(), settledAt / 1000.0, privateAfter.front().second, privateAfter.back().second,
              privateSlope, workingSlope);
  std::fflush(stdout);
  if (HasFailure()) return;
  EndWithKey(saver, show);

  const ShowTraceFile stagings = ReadShowTrace(tracePath);
  if (stagings.stagings.size() >= 2) {
    const double spanHours =
        double(stagings.stagings.back().first - stagings.stagings.front().first) / 3600e6;
    const double perHour = spanHours > 0 ? double(stagings.stagings.size() - 1) / spanHours : 0;
    if (perHour > 0)
      std::printf("stagings: %.0f an hour (%zu traced), about %.0f in the run; private bytes %+.0f bytes a staging\n",
                  perHour, stagings.stagings.size(), perHour * seconds / 3600.0,
                  privateSlope * 1024.0 * 1024.0 / perHour);
  }
}

// Values only a hand-edited file holds: steps of 0, phases without a frame. The
// show may stay on the desktop, but it must keep listening to input.
TEST(ReliabilityShow, HandEditedStepsStillEndOnAKey) {
  struct Case {
    int cuts, degree;
  };
  const Case cases[] = {{0, 100}, {150, 100}, {-5, 100}, {10, -1}, {-1, -1}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cuts " + std::to_string(c.cuts) + ", degree " + std::to_string(c.degree));
    SaverFolder folder;
    const std::wstring pics = folder.MakeSubfolder(L"pics");
    CopyFiles(BadPicturesFolder(), pics, {L"good.bmp", L"good.jpg", L"zero_bytes.jpg"});
    ShowSettings settings;
    settings.folder = pics;
    settings.emergeCuts = c.cuts;
    settings.emergeDegree = c.degree;
    WriteSettingsFile(folder, settings);
    SaverProcess saver(folder, L"/s");
    ASSERT_TRUE(saver.started());
    const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
    ASSERT_NE(show, nullptr) << "the show did not start";
    PumpMessages(1500);
    ASSERT_TRUE(saver.Running()) << "exit code " << std::hex << saver.ExitCode();
    EndWithKey(saver, show);
  }
}


// A broken picture's cycle is the plain desktop: nothing of it reaches the
// screen, so over a whole pass of broken files the middle never changes.
// A flat picture of a colour the desktop lacks marks the passes: between two of
// its showings, with the desktop between them, every other file had its turn.
constexpr uint32_t kMarkColour = 0x00FF00;

enum class Middle { Desktop, Mark, Between, Foreign };

// Between: desktop and mark only, as while a frame is being drawn.
Middle Classify(const Pixels& shot, const RECT& where) {
  bool desktop = false, mark = false;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t p = shot.rgb(x, y);
      if (p == DesktopColour(where.left + x, where.top + y)) desktop = true;
      else if (p == kMarkColour) mark = true;
      else return Middle::Foreign;
    }
  return desktop && mark ? Middle::Between : mark ? Middle::Mark : Middle::Desktop;
}

// True when the middle of the screen showed anything but the desktop and the
// mark while the show went through names.
bool ScreenChangesDuringAPass(const std::vector<std::wstring>& names) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(L"pics");
  EXPECT_EQ(CopyFiles(BadPicturesFolder(), pics, names), int(names.size()));
  WriteBmp(pics + L"\\pass_mark.bmp", 16, 12, [](int, int) { return kMarkColour; });
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;  // four frames a picture: the mark is either there or not
  WriteSettingsFile(folder, settings);
  // A desktop of known content, so that even a black square would show.
  DesktopWindow backdrop;
  SaverProcess saver(folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  EXPECT_NE(show, nullptr) << "the show did not start";
  if (!show) return false;
  const RECT middle{512 - 200, 384 - 150, 512 + 200, 384 + 150};
  auto look = [&] { return Classify(CaptureScreen(middle), middle); };
  // The frames start once the window shows the copy of the desktop.
  EXPECT_TRUE(WaitUntil([&] { return look() == Middle::Desktop; }, kReacts)) << "the show never showed the desktop";
  enum { WaitingForMark, WaitingForDesktop, WaitingForMarkAgain, PassSeen } stage = WaitingForMark;
  bool foreign = false;
  WaitUntil(
      [&] {
        const Middle now = look();
        foreign = now == Middle::Foreign;
        if (now == Middle::Mark && stage == WaitingForMark) stage = WaitingForDesktop;
        else if (now == Middle::Desktop && stage == WaitingForDesktop) stage = WaitingForMarkAgain;
        else if (now == Middle::Mark && stage == WaitingForMarkAgain) stage = PassSeen;
        return foreign || stage == PassSeen || !saver.Running();
      },
      kGoesRound);
  EXPECT_TRUE(foreign || stage == PassSeen) << "the show never went round a whole pass";
  EXPECT_TRUE(saver.Running());
  EndWithKey(saver, show);
  return foreign;
}

std::vector<std::wstring> BrokenFixtures() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((BadPicturesFolder() + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring n = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n.rfind(L"good.", 0) != 0) names.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

TEST(ReliabilityShow, BrokenPicturesLeaveThePlainDesktop) {
  std::vector<std::wstring> names = BrokenFixtures();
  ASSERT_GT(names.size(), 15u);
  // The watch must be able to see a picture at all.
  ASSERT_TRUE(ScreenChangesDuringAPass({L"good.bmp"})) << "a good picture never showed";
  EXPECT_FALSE(ScreenChangesDuringAPass(names)) << "a broken picture reached the screen";
}

// The whole folder gone while the show runs (a removed stick, a deleted share):
// every later cycle is the plain desktop, and the show still ends on a key.
TEST(ReliabilityShow, AFolderThatVanishesMidShowLeavesThePlainDesktop) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(L"pics");
  CopyFiles(BadPicturesFolder(), pics, {L"good.bmp", L"good.jpg", L"good.gif"});
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);
  DesktopWindow backdrop;
  const RECT middle{512 - 200, 384 - 150, 512 + 200, 384 + 150};
  const uint64_t desktop = ScreenHash(middle);
  SaverProcess saver(folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr) << "the show did not start";
  // How long a cycle takes on this machine now: the time between pictures
  // arriving over the desktop (the longest of a few, in case a half-drawn frame
  // looked like one).
  std::vector<DWORD> arrivals;
  uint64_t last = desktop;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const uint64_t now = ScreenHash(middle);
        if (last == desktop && now != desktop) arrivals.push_back(GetTickCount());
        last = now;
        return arrivals.size() >= 4;
      },
      kGoesRound))
      << "the pictures did not come round";
  DWORD cycle = 0;
  for (size_t i = 1; i < arrivals.size(); ++i) cycle = std::max(cycle, arrivals[i] - arrivals[i - 1]);
  RemoveTree(pics);
  ASSERT_EQ(GetFileAttributesW(pics.c_str()), INVALID_FILE_ATTRIBUTES);
  // The cycle under way when it went may finish, and one picture already read may follow.
  ASSERT_TRUE(WaitUntil([&] { return ScreenHash(middle) == desktop; }, kReacts));
  PumpMessages(3 * cycle + 1000);
  std::set<uint64_t> screens;
  for (DWORD start = GetTickCount(); GetTickCount() - start < std::max<DWORD>(3000, 3 * cycle); PumpMessages(30)) {
    ASSERT_TRUE(saver.Running()) << "exit code " << std::hex << saver.ExitCode();
    screens.insert(ScreenHash(middle));
  }
  EXPECT_EQ(screens.size(), 1u) << "pictures still came from a folder that is gone";
  EXPECT_TRUE(Responds(show, kReacts));
  EndWithKey(saver, show);
}

// A camera-sized picture in a 32-bit process: each cycle reads, decodes and
// draws about a hundred megabytes and must give all of it back, or a night of
// such pictures runs the address space out.
TEST(ReliabilityShow, BigPhotosComeAndGoWithoutKeepingTheirMemory) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(L"pics");
  constexpr int kSide = 5000;  // 25 million pixels: under the loader's limit
  WriteBmp(pics + L"\\big.bmp", kSide, kSide,
           [](int x, int y) { return uint32_t(((x / 50) ^ (y / 50)) & 1 ? 0xE0A030 : 0x2040C0); });
  CopyFiles(BadPicturesFolder(), pics, {L"good.jpg"});
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);
  SaverProcess saver(folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr) << "the show did not start";
  // Between loads the figures fall back to what the show keeps; the lowest
  // sample of each stretch is that level.
  size_t earlyLow = SIZE_MAX, lateLow = SIZE_MAX, high = 0, earlyVirtual = SIZE_MAX, lateVirtual = SIZE_MAX;
  std::set<uint64_t> screens;
  const RECT middle{512 - 64, 384 - 48, 512 + 64, 384 + 48};
  // At least this long, and on a slow machine on until both pictures have shown.
  constexpr DWORD kRun = 16000;
  std::vector<std::pair<DWORD, MemoryFigures>> late;
  DWORD end = 0;
  for (DWORD start = GetTickCount(), now = 0;; PumpMessages(100)) {
    now = GetTickCount() - start;
    if (now >= kRun && (screens.size() >= 3 || now >= kRun + kGoesRound)) {
      end = now;
      break;
    }
    ASSERT_TRUE(saver.Running()) << "the show died after " << now / 1000.0 << " s, exit code " << std::hex
                                 << saver.ExitCode();
    const MemoryFigures m = ProcessMemory(saver.handle());
    screens.insert(ScreenHash(middle));
    high = std::max(high, m.workingSet);
    if (now > 3000 && now < 8000) {
      earlyLow = std::min(earlyLow, m.workingSet);
      earlyVirtual = std::min(earlyVirtual, m.virtualSize);
    } else if (now > 8000) {
      late.push_back({now, m});
    }
  }
  for (const auto& [at, m] : late) {
    if (at <= end - 5000) continue;
    lateLow = std::min(lateLow, m.workingSet);
    lateVirtual = std::min(lateVirtual, m.virtualSize);
  }
  std::printf("big photo: working set low %.1f MB then %.1f MB, highest %.1f MB; virtual low %.1f then %.1f MB; "
              "%zu screens\n",
              Mb(earlyLow), Mb(lateLow), Mb(high), Mb(earlyVirtual), Mb(lateVirtual), screens.size());
  EXPECT_GE(screens.size(), 3u) << "the pictures did not both show";
  EXPECT_LE(lateLow, earlyLow + (32u << 20)) << "each big picture leaves memory behind";
  if (earlyVirtual) { EXPECT_LE(lateVirtual, earlyVirtual + (64u << 20)) << "address space runs out"; }
  EXPECT_TRUE(Responds(show, kReacts));
  EndWithKey(saver, show);
}

// Another program flooding the show's queue must not starve its frames or its
// input: the pictures keep coming and a key still ends it.
TEST(ReliabilityShow, AFloodOfMessagesStarvesNeitherFramesNorInput) {
  SaverFolder folder;
  const std::wstring pics = folder.MakeSubfolder(L"pics");
  CopyFiles(BadPicturesFolder(), pics, {L"good.bmp", L"good.jpg", L"good.gif"});
  ShowSettings settings;
  settings.folder = pics;
  settings.emergeCuts = 1;
  WriteSettingsFile(folder, settings);
  SaverProcess saver(folder, L"/s");
  const HWND show = saver.WaitForWindow(kShowCaption, kWindowAppears);
  ASSERT_NE(show, nullptr) << "the show did not start";
  const RECT middle{512 - 64, 384 - 48, 512 + 64, 384 + 48};
  std::set<uint64_t> screens;
  // However slowly the machine draws, the pictures keep coming under the flood.
  WaitUntil(
      [&] {
        // As many as a queue holds; the posts that find it full fail harmlessly.
        for (int i = 0; i < 2000; ++i) PostMessageW(show, WM_NULL, 0, 0);
        screens.insert(ScreenHash(middle));
        return screens.size() >= 3 || !saver.Running();
      },
      kGoesRound);
  ASSERT_TRUE(saver.Running()) << "exit code " << std::hex << saver.ExitCode();
  EXPECT_GE(screens.size(), 3u) << "the frames stopped under the flood";
  for (int i = 0; i < 5000; ++i) PostMessageW(show, WM_NULL, 0, 0);
  EndWithKey(saver, show);
}

}  // namespace
