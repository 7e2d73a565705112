// The show's hot path without a window, on one 1920 x 1080 monitor or the
// monitors given (WIDTHxHEIGHT@LEFT,TOP, the first the primary): the photo
// staged for every monitor on the stager's thread and handed to the scene, then
// a cycle's frames blended in the show's steps (bands of rows of the widest monitor).
//   show_bench.exe photo [cycles [monitor...]]
// prints "staging MEDIAN_MS" and "frame MEDIAN_MS" over all cycles.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"
#include "show/input_looks.h"
#include "show/monitor_layout.h"
#include "show/picture_stager_win.h"
#include "show/show_scene.h"

using namespace sorvane;

namespace {


double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: show_bench photo [cycles]\n");
    return 2;
  }
  const std::wstring photo = argv[1];
  const int cycles = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
  std::vector<MonitorArea> areas;
  for (int i = 3; i < argc; ++i) {
    int w = 0, h = 0, x = 0, y = 0;
    if (swscanf(argv[i], L"%dx%d@%d,%d", &w, &h, &x, &y) != 4) return 2;
    areas.push_back(MonitorArea{PixelRect{x, y, x + w, y + h}, areas.empty()});
  }
  if (areas.empty()) areas.push_back(MonitorArea{PixelRect{0, 0, 1920, 1080}, true});
  const MonitorLayout layout = ArrangeMonitors(areas);
  if (layout.monitors.empty()) return 2;
  const int kWidth = layout.StageWidth(), kHeight = layout.StageHeight();
  std::vector<PixelRect> monitors;
  int widest = 1;
  for (const Monitor& m : layout.monitors) {
    monitors.push_back(m.stage);
    widest = std::max(widest, m.Width());
  }
  const ComScope com;
  auto desktop = std::make_shared<DibSection>(DibSection::Create(kWidth, kHeight));
  OwnedPlane frame(kWidth, kHeight);
  if (!*desktop) return 2;
  const PixelPlane& d = desktop->plane();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth * 4; ++x) d.Row(y)[x] = uint8_t(x * 7 + y * 3);
  for (int y = 0; y < kHeight; ++y) std::copy_n(d.Row(y), size_t(kWidth) * 4, frame.plane().Row(y));

  PictureStager stager(desktop, monitors, true);
  ShowScene scene(20, 100, desktop->plane(), frame.plane(), monitors);
  const std::vector<std::optional<std::wstring>> photos(monitors.size(), photo);
  if (!stager) return 2;
  std::vector<double> stagings, frames;
  int pictures = 0;
  while (pictures <= cycles) {
    const ShowScene::Want want = scene.NextFrame();
    if (want == ShowScene::Want::Nothing) return 2;
    if (want == ShowScene::Want::Picture) {
      if (++pictures > cycles) break;
      const double start = Now();
      if (!stager.Begin(photos)) return 2;
      while (!stager.HandTo(scene)) WaitForSingleObject(stager.ready(), 1000);
      stagings.push_back(Now() - start);
    }
    if (want == ShowScene::Want::Keep) continue;
    const double start = Now();
    while (!scene.Blend(widest * kBlendBandRows)) {
    }
    scene.Presented();
    frames.push_back(Now() - start);
  }
  std::printf("staging %.2f\nframe %.3f\n", Median(stagings), Median(frames));
  (void)stager.Stop(1000);
  return 0;
}
