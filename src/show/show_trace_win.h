#pragma once
// A record of the show's timing that only a test asks for, through the
// environment variable SORVANE_SHOW_TRACE naming the file to write: when each
// staging began and ended, when the input that ended the show arrived and when
// the window began to go (the system may take a while to take it off the
// screen) and when it was destroyed. Times are the performance counter in microseconds,
// which every process on the machine reads alike. Kept in memory and written
// once, as the window goes; without the variable nothing is recorded.
#include <windows.h>

#include <cstdint>
#include <string>

namespace sorvane {

class ShowTrace {
 public:
  ShowTrace() noexcept;
  void StagingBegins() noexcept;
  void StagingEnds(int64_t finishedAt) noexcept;  // when the stager finished it
  void InputArrives() noexcept;  // the first input that asks for the end
  void InputArrives(int64_t at) noexcept;  // the same, come earlier (at: NowMicroseconds)
  // The end is decided: the window is about to go; stagingBusy says whether a
  // staging was still running then.
  void Ending(bool stagingBusy) noexcept;
  void WindowDestroyed() noexcept;  // writes the file

  static int64_t NowMicroseconds() noexcept;

 private:
  static constexpr int kStagings = 256;
  bool on_ = false;
  std::wstring path_;
  int64_t begun_[kStagings]{}, ended_[kStagings]{};
  int stagings_ = 0;
  bool pending_ = false;  // begun, not yet taken
  int64_t input_ = 0, ending_ = 0;
  bool busyAtEnd_ = false;
};

}  // namespace sorvane
