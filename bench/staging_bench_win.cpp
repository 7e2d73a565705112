// Staging time and peak working set of fitting photos (JPEG, and PNG, TIFF, ...
// of the imaging component's kind) to a 1920 x 1080
// stage: the whole-picture loader with the nearest-neighbour stretch it had,
// against PictureSource's banded decode into the area-mean scaler. Each picture
// and way runs in a process of its own, so each peak is its own.
//   staging_bench.exe photo.jpg [more.jpg ...]
// prints rows "SIZE WAY MS PEAK_MB" (or "refused" where a way cannot stage it).
//   staging_bench.exe --monitor WIDTHxHEIGHT photo.jpg [more.jpg ...]
// pastes each photo, fitted, onto a monitor of that size as the show's stager
// does (PasteOntoMonitor), in a process of its own, and prints rows
// "SIZE PLACED MS PEAK_MB": PLACED "off" for a fitted picture that reaches off
// the monitor, "on" for one that does not. "--paste WIDTHxHEIGHT photo" is one
// such paste, in this process (for counting its page faults from outside).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/picture_loader_win.h"
#include "pictures/picture_source_win.h"
#include "platform/com_scope_win.h"
#include "platform/dib_section_win.h"
#include "show/monitor_layout.h"
#include "show/picture_stager_win.h"

using namespace sorvane;

namespace {

constexpr int kStageWidth = 1920, kStageHeight = 1080;

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

double PeakMb() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return double(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// The fitted size, as the show computes it: the longer side to the stage's.
void Fitted(int w, int h, int& dw, int& dh) {
  if (w > h) {
    dw = kStageWidth;
    dh = int(float(h) * kStageWidth / w + 0.5f);
  } else {
    dw = int(float(w) * kStageHeight / h + 0.5f);
    dh = kStageHeight;
  }
}

// One paste onto a monitor of w x h in this process; prints "PLACED MS PEAK_MB" or "refused".
int PasteOne(int w, int h, const std::wstring& path) {
  ComScope com;
  OwnedPlane desktop(w, h), target(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) desktop.plane().Row(y)[x] = uint8_t(x * 7 + y * 3);
  std::memcpy(target.data(), desktop.data(), desktop.size());
  const char* placed = "?";
  {
    PictureSource probe = PictureSource::Open(path);
    if (!probe) {
      std::printf("refused\n");
      return 0;
    }
    const auto place = PlaceOnMonitor(w, h, float(probe.width()), float(probe.height()), true);
    if (place)
      placed = place->x < 0 || place->y < 0 || place->x + place->width > w || place->y + place->height > h ? "off"
                                                                                                            : "on";
  }
  const double start = Now();
  const PixelRect pasted = PasteOntoMonitor(path, true, desktop.plane(), target.plane(), PixelRect{});
  const double ms = Now() - start;
  if (pasted.Empty()) {
    std::printf("refused\n");
    return 0;
  }
  std::printf("%s %.1f %.1f\n", placed, ms, PeakMb());
  return 0;
}

// One staging in this process; prints "MS PEAK_MB" or "refused".
int RunOne(const std::wstring& way, const std::wstring& path) {
  ComScope com;
  DibSection stage = DibSection::Create(kStageWidth, kStageHeight);
  if (!stage) return 2;
  const double start = Now();
  bool ok = false;
  if (way == L"before") {
    const PictureImage loaded = LoadPictureImage(path);
    if (loaded.image) {
      int dw = 0, dh = 0;
      Fitted(loaded.image.width(), loaded.image.height(), dw, dh);
      SetStretchBltMode(stage.dc(), COLORONCOLOR);
      ok = StretchBlt(stage.dc(), (kStageWidth - dw) / 2, (kStageHeight - dh) / 2, dw, dh, loaded.image.dc(), 0, 0,
                      loaded.image.width(), loaded.image.height(), SRCCOPY) != FALSE;
      GdiFlush();
    }
  } else {
    PictureSource source = PictureSource::Open(path);
    if (source) {
      int dw = 0, dh = 0;
      Fitted(source.width(), source.height(), dw, dh);
      std::vector<uint8_t> bytes(size_t(dw) * dh * 4);
      ok = source.DrawScaled(PixelPlane{bytes.data(), dw, dh, ptrdiff_t(dw) * 4});
    }
  }
  const double ms = Now() - start;
  if (!ok) {
    std::printf("refused\n");
    return 0;
  }
  std::printf("%.0f %.0f\n", ms, PeakMb());
  return 0;
}

std::string RunChild(const std::wstring& way, const std::wstring& path, const wchar_t* mode = L"--one") {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + mode + L" " + way + L" \"" + path + L"\"";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return "pipe failed";
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  std::string out;
  if (started) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(read);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return started ? out : "could not start";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"--one") return RunOne(argv[2], argv[3]);
  int mw = 0, mh = 0;
  if (argc == 4 && std::wstring(argv[1]) == L"--paste" && swscanf(argv[2], L"%dx%d", &mw, &mh) == 2 && mw > 0 &&
      mh > 0)
    return PasteOne(mw, mh, argv[3]);
  if (argc >= 3 && std::wstring(argv[1]) == L"--monitor") {
    if (swscanf(argv[2], L"%dx%d", &mw, &mh) != 2 || mw <= 0 || mh <= 0) return 2;
    std::printf("# pasting fitted onto a %d x %d monitor: SIZE PLACED MS PEAK_MB\n", mw, mh);
    for (int i = 3; i < argc; ++i) {
      std::string size = "?";
      {
        ComScope com;
        PictureSource probe = PictureSource::Open(argv[i]);
        if (probe) size = std::to_string(probe.width()) + "x" + std::to_string(probe.height());
      }
      std::printf("%s %s\n", size.c_str(), RunChild(argv[2], argv[i], L"--paste").c_str());
      std::fflush(stdout);
    }
    return 0;
  }
  std::printf("# staging, fitted to %d x %d: SIZE WAY MS PEAK_MB\n", kStageWidth, kStageHeight);
  for (int i = 1; i < argc; ++i) {
    ComScope com;
    PictureSource probe = PictureSource::Open(argv[i]);
    const std::string size = probe ? std::to_string(probe.width()) + "x" + std::to_string(probe.height()) : "?";
    probe = PictureSource();
    for (const wchar_t* way : {L"before", L"after"})
      std::printf("%s %s %s\n", size.c_str(), way == std::wstring(L"before") ? "loader+stretch" : "picture-source",
                  RunChild(way, argv[i]).c_str());
    std::fflush(stdout);
  }
  return 0;
}
