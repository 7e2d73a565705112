// The display settings start a preview every time the pane comes up and tear the
// pane down when it goes; fifty rounds of that must leave no saver behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "e2e/support/saver_process.h"
#include "e2e/support/soak_support.h"

using namespace e2e;

namespace {

constexpr DWORD kPreviewAppears = kStarts;
constexpr DWORD kEndsWithPane = kReacts;
constexpr int kRounds = 50;

HWND PreviewIn(HWND pane, DWORD pid) {
  for (HWND child = GetWindow(pane, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(child, &owner);
    if (owner == pid) return child;
  }
  return nullptr;
}

HWND WaitForPreview(HWND pane, SaverProcess& saver) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kPreviewAppears && saver.Running()) {
    if (HWND w = PreviewIn(pane, saver.pid())) return w;
    PumpMessages(20);
  }
  return PreviewIn(pane, saver.pid());
}

int RunningSavers() { return ProcessesNamed(L"Sorvane.scr"); }

TEST(ReliabilityPreview, FiftyPanesComeAndGoWithoutLeavingAProcess) {
  SaverFolder folder;
  const int before = RunningSavers();
  ASSERT_GE(before, 0);
  // The system has two ways to drop a preview: destroy the pane with it inside,
  // or close the preview window itself.
  enum class Teardown { DestroyPane, ClosePreview };
  DWORD slowest = 0, appearTotal = 0, endTotal = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Teardown how = round % 2 ? Teardown::ClosePreview : Teardown::DestroyPane;
    SCOPED_TRACE("round " + std::to_string(round) + (how == Teardown::DestroyPane ? ", pane destroyed" : ", preview closed"));
    CaptionedWindow pane(L"Display settings pane", WS_OVERLAPPEDWINDOW, 40, 40, 152 + 16, 112 + 39);
    ASSERT_NE(pane.get(), nullptr);
    const DWORD launched = GetTickCount();
    SaverProcess saver(folder, L"/p " + std::to_wstring(reinterpret_cast<INT_PTR>(pane.get())));
    ASSERT_TRUE(saver.started());
    const HWND preview = WaitForPreview(pane.get(), saver);
    appearTotal += GetTickCount() - launched;
    ASSERT_NE(preview, nullptr) << "no preview inside the pane";
    // Wine's DestroyWindow waits a while on a child of another process, so the
    // clock starts once the pane is gone.
    if (how == Teardown::DestroyPane) pane.Destroy();
    const DWORD start = GetTickCount();
    if (how == Teardown::ClosePreview) PostMessageW(preview, WM_CLOSE, 0, 0);
    ASSERT_TRUE(saver.WaitForExit(kEndsWithPane)) << "the preview process outlived its window";
    slowest = std::max(slowest, GetTickCount() - start);
    endTotal += GetTickCount() - start;
    EXPECT_EQ(saver.ExitCode(), 0u);
  }
  PumpMessages(200);
  EXPECT_EQ(RunningSavers(), before) << "a saver process is left behind";
  std::printf("preview: %d rounds; on average %lu ms to appear, %lu ms to end after its window went (slowest %lu ms)\n",
              kRounds, appearTotal / kRounds, endTotal / kRounds, slowest);
}

}  // namespace
