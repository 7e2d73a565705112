/*
 * Checks that a stage ends up holding the desktop with a picture drawn over it, first by calling
 * PasteOntoStage directly, then through PictureStager, which does the work on a thread of its own.
 * Pictures are written to temporary files, staged, and compared byte for byte with an image built
 * from PictureSource. A stager's job runs in a fixed order: Begin, a wait on ready(), then HandTo,
 * which gives the finished plane to the ShowScene; until then another Begin is refused. Two planes
 * take turns, so the one the scene holds stays untouched while the next is filled. Other tests
 * cover stopping, destruction during a job and several monitors.
 */
#include "show/picture_stager_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "show/monitor_layout.h"
#include "show/show_scene.h"
#include "win/block_jpeg.h"

using namespace sorvane;
using sorvane::testing::BlockJpeg;
using sorvane::testing::Rgb;

namespace {

struct Buffer : OwnedPlane {
  Buffer(int w, int h) : OwnedPlane(w, h) {
    // The i / 97 term keeps rows apart. In a plane 64 pixels wide a row is 256 bytes, and i * 13
    // alone repeats after 256, so each row would equal the one above and a picture or desktop
    // copied to the wrong row could go unnoticed.
    for (size_t i = 0; i < size(); ++i) data()[i] = uint8_t(i * 13 + i / 97);
  }
};

// Only builds the path; nothing is created, so a name that is never written serves as a missing
// file. The names are the same on every run, and each test deletes what it wrote.
std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"sorvane_stager_" + name;
}

// A 24-bit BMP whose every pixel differs from its neighbours.
std::wstring WriteBmp(const wchar_t* name, int w, int h) {
  // BMP rows are padded to a multiple of four bytes: 33 pixels take 99 bytes and are stored in
  // 100.
  const int rowBytes = (w * 3 + 3) & ~3;
  std::vector<uint8_t> file(54 + size_t(rowBytes) * h);
  // Writes in the machine's own byte order, which on Windows is the little-endian order BMP
  // headers use. Header fields not set here stay zero from the vector, which for the compression
  // field means plain uncompressed pixels.
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive height in the header means the rows are stored bottom up, so upright row 0 goes
      // last: with h = 21 it lands in stored row 20.
      uint8_t* p = &file[54 + size_t(h - 1 - y) * rowBytes + size_t(x) * 3];
      p[0] = uint8_t(x * 5 + y);
      p[1] = uint8_t(y * 3);
      p[2] = uint8_t(x ^ y);
    }
  const std::wstring path = TempFile(name);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, file.data(), DWORD(file.size()), &written, nullptr);
  // The file was opened with share mode 0, which shuts out every other open, so the handle has to
  // be closed before the path is given to a loader.
  CloseHandle(f);
  return path;
}

// Compares edges, not areas: two empty rectangles at different places count as different.
bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the stage must hold: the desktop, with the placed picture drawn the
// way the picture source draws it, clipped to the stage.
std::vector<uint8_t> Expected(const Buffer& desktop, const std::wstring& file, const Placement& p, bool fitted) {
  std::vector<uint8_t> out = desktop.bytes();
  PictureSource source = PictureSource::Open(file);
  // The picture is drawn whole at its placed size, with no clipping, and cut pixel by pixel below.
  // That way the result does not depend on the clipping under test.
  const OwnedPlane whole(p.width, p.height);
  const PixelPlane& all = whole.plane();
  if (fitted) {
    EXPECT_TRUE(source.DrawScaled(all));
  } else {
    EXPECT_TRUE(source.DrawRegion(PixelRect{0, 0, p.width, p.height}, all));
  }
  const int w = desktop.plane().width, h = desktop.plane().height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int sx = p.x + x, sy = p.y + y;
      // A placement may start left of or above the stage. For one at -70,-40 the first pixel kept
      // is 70,40 of the picture, which lands at 0,0.
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      std::memcpy(&out[(size_t(sy) * w + sx) * 4], all.At(x, y), 4);
    }
  return out;
}

// Hands the next result to the scene once the thread has one; false when none
// comes within a minute.
bool HandOn(PictureStager& stager, ShowScene& scene) {
  for (int i = 0; i < 600; ++i) {
    // Tried before each wait, so a result that is already there is taken without waiting. A
    // wake-up alone is not taken as success; 600 rounds of at most 100 ms make the minute.
    if (stager.HandTo(scene)) return true;
    WaitForSingleObject(stager.ready(), 100);
  }
  return false;
}

// Waits until the staging begun last has finished, without handing it on.
bool WaitUntilFinished(const PictureStager& stager) {
  // Leaves the result inside the stager, so the caller can check what happens between the end of
  // the staging and HandTo. Until HandTo is called, Begin keeps refusing.
  for (int i = 0; i < 600 && stager.Working(); ++i) WaitForSingleObject(stager.ready(), 100);
  return !stager.Working();
}

// As a member of the fixture, the COM scope exists before a test body starts and goes only after
// the body's locals, such as picture sources and stagers, have been destroyed.
class PictureStagerTest : public ::testing::Test {
  ComScope com_;
};

}  // namespace

TEST_F(PictureStagerTest, PicturesLandWherePlacementPutsThemAndOnlyTheirPartOnTheStageIsDrawn) {
  const StageGeometry stage{160, 120, PixelRect{0, 0, 160, 120}};
  struct Case {
    const wchar_t* name;
    int w, h;
    bool fitted;
    Placement place;
  };
  // Own-size pictures are centred with halves rounded up: (160 - 33) / 2 = 63.5 gives 64. Fitted
  // ones take the stage's width when landscape and its height when portrait: 100 x 90 scales by
  // 1.6 to 160 x 144, and the 24 rows too many are split into 12 above and 12 below; 45 x 80
  // scales by 1.5 to 67.5, rounded to 68, x 120.
  const Case cases[] = {
      {L"small.bmp", 33, 21, false, {64, 50, 33, 21}},
      {L"big.bmp", 300, 200, false, {-70, -40, 300, 200}},   // only its centre is on the stage
      {L"exact.bmp", 80, 60, true, {0, 0, 160, 120}},
      {L"over.bmp", 100, 90, true, {0, -12, 160, 144}},      // wider than tall: overflows above and below
      {L"tall.bmp", 45, 80, true, {46, 0, 68, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const std::wstring file = WriteBmp(c.name, c.w, c.h);
    const auto place = PlacePicture(stage, float(c.w), float(c.h), c.fitted);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(*place, c.place);
    Buffer desktop(160, 120), target(160, 120);
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    const PixelRect pasted = PasteOntoStage(file, c.fitted, stage, desktop.plane(), target.plane());
    // The returned rectangle is the visible part in stage coordinates, not the full placement: 300
    // x 200 at -70,-40 gives the whole stage, 0,0 to 160,120.
    EXPECT_TRUE(SameRect(pasted, ClipToStage(stage, c.place)));
    EXPECT_TRUE(target.bytes() == Expected(desktop, file, c.place, c.fitted));
    DeleteFileW(file.c_str());
  }
}

TEST_F(PictureStagerTest, WhatCannotBeStagedLeavesThePlainDesktop) {
  const StageGeometry stage{64, 48, PixelRect{0, 0, 64, 48}};
  const std::wstring broken = TempFile(L"broken.jpg");
  HANDLE f = CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, "not a picture", 13, &written, nullptr);
  CloseHandle(f);
  // Three ways to have no picture: no path at all, a path with no file behind it, and a file whose
  // content is not a picture. Each must give an empty rectangle and leave the target's bytes as
  // they were.
  const std::optional<std::wstring> files[] = {std::nullopt, TempFile(L"missing.bmp"), broken};
  for (const auto& file : files) {
    for (const bool fitted : {false, true}) {
      Buffer desktop(64, 48), target(64, 48);
      std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
      EXPECT_TRUE(PasteOntoStage(file, fitted, stage, desktop.plane(), target.plane()).Empty());
      EXPECT_TRUE(target.bytes() == desktop.bytes());
    }
  }
  DeleteFileW(broken.c_str());
}

TEST_F(PictureStagerTest, StagingsAlternatePlanesSoTheOneShownStaysUntouched) {
  const StageGeometry stage{96, 64, PixelRect{0, 0, 96, 64}};
  auto desktop = std::make_shared<DibSection>(DibSection::Create(96, 64));
  ASSERT_TRUE(*desktop);
  OwnedPlane frame(96, 64);
  ShowScene scene(20, 100, desktop->plane(), frame.plane());
  const std::wstring a = WriteBmp(L"a.bmp", 20, 10), b = WriteBmp(L"b.bmp", 50, 30);
  PictureStager stager(desktop, stage, false);
  ASSERT_TRUE(stager);
  EXPECT_TRUE(stager.Idle());

  ASSERT_TRUE(stager.Begin(a));
  // Holds even if the thread has already finished: a result waiting to be handed on still counts
  // as not idle.
  EXPECT_FALSE(stager.Idle());
  ASSERT_TRUE(HandOn(stager, scene)) << "the first staging never finished";
  const PixelPlane first = scene.picture();
  const PixelRect pastedA = scene.pasted();
  ASSERT_NE(first.bits, nullptr);
  // Centred at its own size: (96 - 20) / 2 = 38 and (64 - 10) / 2 = 27. The 50 x 30 picture below
  // lands at 23,17 by the same sum.
  EXPECT_TRUE(SameRect(pastedA, PixelRect{38, 27, 58, 37}));
  EXPECT_TRUE(stager.Idle());
  // A copy of the bytes, not of the pointer, so that a later write into this plane shows up in the
  // comparison after the second staging.
  const std::vector<uint8_t> shown(first.bits, first.bits + 96 * 64 * 4);

  ASSERT_TRUE(stager.Begin(b));
  ASSERT_TRUE(HandOn(stager, scene)) << "the second staging never finished";
  const PixelPlane second = scene.picture();
  const PixelRect pastedB = scene.pasted();
  EXPECT_NE(second.bits, first.bits);
  EXPECT_TRUE(SameRect(pastedB, PixelRect{23, 17, 73, 47}));
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), first.bits)) << "the plane in use was written";

  ASSERT_TRUE(stager.Begin(std::nullopt));  // a position that could not be looked up
  ASSERT_TRUE(HandOn(stager, scene));
  const PixelPlane third = scene.picture();
  const PixelRect pastedC = scene.pasted();
  // With two planes the third staging returns to the first one, which still held picture a. The
  // desktop must therefore be restored there, or the old picture would show through.
  EXPECT_EQ(third.bits, first.bits);
  EXPECT_TRUE(pastedC.Empty());
  EXPECT_EQ(0, std::memcmp(third.bits, desktop->plane().bits, 96 * 64 * 4)) << "the plain desktop";
  DeleteFileW(a.c_str());
  DeleteFileW(b.c_str());
}

TEST_F(PictureStagerTest, NoOrderOfCallsLetsTheThreadWriteThePlaneTheSceneBlends) {
  const StageGeometry stage{96, 64, PixelRect{0, 0, 96, 64}};
  auto desktop = std::make_shared<DibSection>(DibSection::Create(96, 64));
  ASSERT_TRUE(*desktop);
  OwnedPlane frame(96, 64);
  ShowScene scene(20, 100, desktop->plane(), frame.plane());
  const std::wstring a = WriteBmp(L"order_a.bmp", 20, 10), b = WriteBmp(L"order_b.bmp", 50, 30);
  PictureStager stager(desktop, stage, false);
  ASSERT_TRUE(stager);
  EXPECT_FALSE(stager.HandTo(scene)) << "nothing staged yet";
  EXPECT_EQ(scene.picture().bits, nullptr);

  ASSERT_TRUE(stager.Begin(a));
  // Refused whether the thread is still working or has just finished, since the result has not
  // been handed on; the check does not depend on timing.
  EXPECT_FALSE(stager.Begin(b)) << "a second job while one is staging";
  ASSERT_TRUE(WaitUntilFinished(stager));
  EXPECT_FALSE(stager.Begin(b)) << "a job before the last result is handed on";
  ASSERT_TRUE(stager.HandTo(scene));
  const PixelPlane held = scene.picture();
  // Had b been staged instead, the rectangle would be 23,17 to 73,47.
  EXPECT_TRUE(SameRect(scene.pasted(), PixelRect{38, 27, 58, 37})) << "the refused jobs staged nothing";
  EXPECT_FALSE(stager.HandTo(scene)) << "one result is handed on once";
  EXPECT_EQ(scene.picture().bits, held.bits);

  // Whatever comes next, the thread writes only the other plane: the scene's
  // stays as it was handed on until the scene is given another.
  const std::optional<std::wstring> jobs[] = {b, std::nullopt, a, b};
  for (const auto& job : jobs) {
    const PixelPlane mine = scene.picture();
    // Taken before Begin and compared only once the thread has finished, so the comparison covers
    // everything the job wrote.
    const std::vector<uint8_t> before(mine.bits, mine.bits + 96 * 64 * 4);
    ASSERT_TRUE(stager.Begin(job));
    EXPECT_FALSE(stager.Begin(job));
    ASSERT_TRUE(WaitUntilFinished(stager));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), mine.bits)) << "the thread wrote the scene's plane";
    EXPECT_EQ(scene.picture().bits, mine.bits) << "no result reaches the scene before it is handed on";
    ASSERT_TRUE(stager.HandTo(scene));
    EXPECT_NE(scene.picture().bits, mine.bits);
  }
  DeleteFileW(a.c_str());
  DeleteFileW(b.c_str());
}

TEST_F(PictureStagerTest, AStagerGoneMidStagingLeavesItsThreadToEndAlone) {
  const StageGeometry stage{640, 480, PixelRect{0, 0, 640, 480}};
  auto desktop = std::make_shared<DibSection>(DibSection::Create(640, 480));
  ASSERT_TRUE(*desktop);
  const std::wstring big = WriteBmp(L"big_fit.bmp", 3000, 2000);
  {
    // The block ends straight after Begin, so the stager is destroyed while its thread is most
    // likely still busy with the 3000 x 2000 picture.
    PictureStager stager(desktop, stage, true);
    ASSERT_TRUE(stager);
    ASSERT_TRUE(stager.Begin(big));
  }
  // The thread holds the desktop until it has finished and ended.
  const DWORD start = GetTickCount();
  while (desktop.use_count() > 1 && GetTickCount() - start < 60000) Sleep(10);
  // One owner left is the test's own pointer, so the stager and its thread have both let go. The
  // wait above also survives the tick counter wrapping round, because the subtraction is unsigned.
  EXPECT_EQ(desktop.use_count(), 1) << "the staging thread never ended";
  DeleteFileW(big.c_str());
}

TEST_F(PictureStagerTest, ARaisedStopFlagStagesThePlainDesktop) {
  const StageGeometry stage{64, 48, PixelRect{0, 0, 64, 48}};
  const std::wstring jpeg = TempFile(L"stop.jpg");
  ASSERT_TRUE(BlockJpeg::Write(jpeg, 640, 480, [](int x, int y) { return Rgb{x * 3, y * 5, 90}; }));
  for (const bool fitted : {false, true}) {
    SCOPED_TRACE(fitted ? "fitted" : "own size");
    Buffer desktop(64, 48), target(64, 48);
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    std::atomic<bool> stop{false};
    EXPECT_FALSE(PasteOntoStage(jpeg, fitted, stage, desktop.plane(), target.plane(), &stop).Empty())
        << "the picture stages while the flag is down";
    // The first call drew the picture into the target. Without this reset the byte comparison
    // below would fail even if the stopped call wrote nothing.
    std::memcpy(target.data(), desktop.bytes().data(), desktop.size());
    // Raised before the call starts, so the outcome does not hang on how far a decode has come.
    stop = true;
    EXPECT_TRUE(PasteOntoStage(jpeg, fitted, stage, desktop.plane(), target.plane(), &stop).Empty());
    EXPECT_TRUE(target.bytes() == desktop.bytes());
  }
  DeleteFileW(jpeg.c_str());
}

TEST_F(PictureStagerTest, StopEndsTheThreadMidStagingWithinItsBoundAndHandsNothingOn) {
  const StageGeometry stage{640, 480, PixelRect{0, 0, 640, 480}};
  auto desktop = std::make_shared<DibSection>(DibSection::Create(640, 480));
  ASSERT_TRUE(*desktop);
  OwnedPlane frame(640, 480);
  ShowScene scene(20, 100, desktop->plane(), frame.plane());
  const std::wstring big = TempFile(L"stop_big.jpg");
  // The callback gives one colour per 8 x 8 block, so x runs to 999 and y to 749; the mask keeps
  // each channel within a byte.
  ASSERT_TRUE(BlockJpeg::Write(big, 8000, 6000, [](int x, int y) { return Rgb{x & 255, y & 255, (x ^ y) & 255}; }));
  {
    // The whole staging, for comparison.
    PictureStager whole(desktop, stage, true);
    ASSERT_TRUE(whole);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(whole.Begin(big));
    ASSERT_TRUE(HandOn(whole, scene)) << "the big photo never staged";
    std::printf("whole staging of 8000 x 6000: %lu ms\n", GetTickCount() - start);
    EXPECT_FALSE(scene.pasted().Empty());
  }
  {
    PictureStager stager(desktop, stage, true);
    ASSERT_TRUE(stager);
    ASSERT_TRUE(stager.Begin(big));
    // Most likely inside the decode by now (a whole staging takes several
    // times longer); a machine fast enough to finish first only proves less.
    WaitForSingleObject(stager.ready(), 250);
    // Read before Stop, because afterwards it could no longer tell whether the thread was
    // interrupted or had already finished. If it had finished, its result may be complete, so the
    // checks that nothing is handed on run only in the busy case.
    const bool busy = stager.Working();
    const DWORD start = GetTickCount();
    const bool ended = stager.Stop(60000);
    std::printf("stop during the staging (%s): %lu ms\n", busy ? "busy" : "already done", GetTickCount() - start);
    EXPECT_TRUE(ended) << "the thread did not end";
    if (busy) {
      EXPECT_FALSE(stager.HandTo(scene)) << "a stopped staging is handed on";
      // A wait of 0 only polls. A timeout shows that the stopped staging did not signal ready(),
      // so a loop waiting on it is not woken for nothing.
      EXPECT_EQ(WaitForSingleObject(stager.ready(), 0), DWORD(WAIT_TIMEOUT));
    }
    EXPECT_FALSE(stager.Begin(big)) << "a stopped stager takes no more jobs";
  }
  DeleteFileW(big.c_str());

  // A bound too short for a decode the flag cannot cut (the whole-picture
  // loader): Stop returns anyway, and the stager's end joins the thread, so
  // nothing of the staging is left running once it is gone.
  const std::wstring bmp = WriteBmp(L"stop_big.bmp", 3000, 2000);
  {
    PictureStager slow(desktop, stage, true);
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow.Begin(bmp));
    const DWORD start = GetTickCount();
    (void)slow.Stop(1);
    // Only the wait in Stop is measured. The time the destructor takes to join the thread falls
    // after this check.
    EXPECT_LT(GetTickCount() - start, 30000u) << "Stop waited past its bound";
  }
  // Checked once, with no waiting loop: the count must be back to 1 as soon as the block ends. It
  // covers all three stagers of this test, since each was given the same desktop.
  EXPECT_EQ(desktop.use_count(), 1) << "the staging thread outlived its stager";
  DeleteFileW(bmp.c_str());
}

TEST_F(PictureStagerTest, EveryMonitorStagesItsOwnPictureOverItsOwnDesktopAlsoWhenAPlaneIsReused) {
  // A landscape monitor and a portrait one beside it, and a strip on neither.
  const PixelRect monitors[] = {{40, 0, 100, 40}, {0, 0, 40, 60}};
  auto desktop = std::make_shared<DibSection>(DibSection::Create(100, 64));
  ASSERT_TRUE(*desktop);
  const PixelPlane& d = desktop->plane();
  // The value depends on the position, so a plane copied from the wrong part of the desktop shows:
  // the first byte is 0 at 0,0 but 160 * 7 mod 256 = 96 at 40,0, where monitor 0 begins.
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width * 4; ++x) d.Row(y)[x] = uint8_t(x * 7 + y * 3);
  OwnedPlane frame(100, 64);
  ShowScene scene(20, 100, d, frame.plane(), monitors);
  const std::wstring small = WriteBmp(L"mon_small.bmp", 20, 10), big = WriteBmp(L"mon_big.bmp", 90, 70),
                     missing = TempFile(L"mon_missing.bmp");
  PictureStager stager(desktop, monitors, false);
  ASSERT_TRUE(stager);
  // Each plane is written twice, so what its last picture left must go.
  using Job = std::vector<std::optional<std::wstring>>;
  // As the planes alternate, each job overwrites what the job two before it left. Job 2 has no
  // picture where job 0 left the big one, job 3 has a missing file where job 1 left the big one,
  // and job 4 names no picture for monitor 1, where job 2 left the small one. In each case the
  // desktop must come back.
  const Job jobs[] = {{big, small}, {small, big}, {std::nullopt, small}, {small, missing}, {big}};
  for (size_t j = 0; j < std::size(jobs); ++j) {
    SCOPED_TRACE("job " + std::to_string(j));
    ASSERT_TRUE(stager.Begin(jobs[j]));
    ASSERT_TRUE(HandOn(stager, scene));
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE("monitor " + std::to_string(m));
      const PixelRect& area = monitors[m];
      const int mw = area.Width(), mh = area.Height();
      // What the monitor's plane must hold: its desktop, and its picture cut at its edges.
      std::vector<uint8_t> want(size_t(mw) * mh * 4);
      for (int y = 0; y < mh; ++y) std::memcpy(&want[size_t(y) * mw * 4], d.At(area.left, area.top + y), size_t(mw) * 4);
      PixelRect pasted;
      // A job may list fewer files than there are monitors; those past its end get their plain
      // desktop.
      const std::optional<std::wstring> file = size_t(m) < jobs[j].size() ? jobs[j][size_t(m)] : std::nullopt;
      if (file && *file != missing) {
        PictureSource source = PictureSource::Open(*file);
        ASSERT_TRUE(source);
        const auto place = PlaceOnMonitor(mw, mh, float(source.width()), float(source.height()), false);
        ASSERT_TRUE(place.has_value());
        const MonitorCut cut = CutToMonitor(mw, mh, *place);
        // In the monitor's own coordinates, while fromX and fromY count in the picture. A 90 x 70
        // picture placed at -15,-15 on the 60 x 40 monitor is cut from 15,15 and fills it.
        pasted = cut.visible;
        const OwnedPlane part(pasted.Width(), pasted.Height());
        ASSERT_TRUE(source.DrawRegion(PixelRect{cut.fromX, cut.fromY, cut.fromX + pasted.Width(),
                                                cut.fromY + pasted.Height()},
                                      part.plane()));
        for (int y = 0; y < pasted.Height(); ++y)
          std::memcpy(&want[(size_t(pasted.top + y) * mw + size_t(pasted.left)) * 4], part.plane().Row(y),
                      size_t(pasted.Width()) * 4);
      }
      // The scene reports desktop coordinates, so the monitor's corner is added: 20,15 on monitor
      // 0 becomes 60,15. An empty result is expected as the plain default rectangle, not a shifted
      // one, which SameRect would tell apart.
      EXPECT_TRUE(SameRect(scene.pasted(m), pasted.Empty() ? PixelRect{}
                                                          : PixelRect{pasted.left + area.left, pasted.top + area.top,
                                                                      pasted.right + area.left,
                                                                      pasted.bottom + area.top}));
      const PixelPlane held = scene.picture(m);
      ASSERT_EQ(held.width, mw);
      ASSERT_EQ(held.height, mh);
      std::vector<uint8_t> got(size_t(mw) * mh * 4);
      // Copied row by row through Row, so the comparison covers only pixels and does not assume
      // that the rows lie end to end in the scene's plane.
      for (int y = 0; y < mh; ++y) std::memcpy(&got[size_t(y) * mw * 4], held.Row(y), size_t(mw) * 4);
      EXPECT_TRUE(got == want) << "the monitor's plane";
    }
  }
  DeleteFileW(small.c_str());
  DeleteFileW(big.c_str());
}
