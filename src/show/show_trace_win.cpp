/*
 * Collects the show's moments in memory and writes them as text when the window is destroyed. A
 * staging fills the next slot as it begins but counts only once its end comes, so one cut short is
 * not written. For input and ending the first time stands, zero meaning none yet.
 */
#include "show/show_trace_win.h"

#include <cstdio>

#include "platform/handles_win.h"

namespace sorvane {

int64_t ShowTrace::NowMicroseconds() noexcept {
  LARGE_INTEGER f{}, c{};
  if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0 || !QueryPerformanceCounter(&c)) return 0;
  // Whole seconds and remainder are scaled apart to keep the products small: 25 ticks at 10 a
  // second give 2'000'000 + 500'000.
  return c.QuadPart / f.QuadPart * 1'000'000 + c.QuadPart % f.QuadPart * 1'000'000 / f.QuadPart;
}

ShowTrace::ShowTrace() noexcept {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"SORVANE_SHOW_TRACE", buf, DWORD(std::size(buf)));
  // For a value too long for the buffer n is the size needed, so tracing stays off.
  if (n == 0 || n >= std::size(buf)) return;
  try {
    path_.assign(buf, n);
    on_ = true;
  } catch (...) {
  }
}

void ShowTrace::StagingBegins() noexcept {
  if (!on_ || stagings_ >= kStagings) return;
  // A begin repeated before its end overwrites this slot.
  begun_[stagings_] = NowMicroseconds();
  ended_[stagings_] = 0;
  pending_ = true;
}

void ShowTrace::StagingEnds(int64_t finishedAt) noexcept {
  if (!on_ || !pending_) return;
  ended_[stagings_++] = finishedAt;
  pending_ = false;
}

void ShowTrace::InputArrives() noexcept {
  if (on_) InputArrives(NowMicroseconds());
}

void ShowTrace::InputArrives(int64_t at) noexcept {
  if (on_ && input_ == 0) input_ = at;
}

void ShowTrace::Ending(bool stagingBusy) noexcept {
  if (!on_ || ending_ != 0) return;
  ending_ = NowMicroseconds();
  busyAtEnd_ = stagingBusy;
}

void ShowTrace::WindowDestroyed() noexcept {
  if (!on_) return;
  // Off first, so a later call neither records nor writes again.
  on_ = false;
  const int64_t destroyed = NowMicroseconds();
  std::string text;
  try {
    char line[96];
    for (int i = 0; i < stagings_; ++i) {
      std::snprintf(line, sizeof line, "staging %lld %lld\n", (long long)begun_[i], (long long)ended_[i]);
      text += line;
    }
    std::snprintf(line, sizeof line, "input %lld\nending %lld %d\ndestroyed %lld\n", (long long)input_,
                  (long long)ending_, busyAtEnd_ ? 1 : 0, (long long)destroyed);
    text += line;
  } catch (...) {
    return;
  }
  UniqueFile file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), text.data(), DWORD(text.size()), &written, nullptr);
}

}  // namespace sorvane
