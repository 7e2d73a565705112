#pragma once
// COM for this thread while it lives (single-threaded apartment), for the
// system's picture decoders and the folder browser. A thread that had COM set
// up already still counts the call, and it is balanced here.
#include <objbase.h>

namespace sorvane {

class ComScope {
 public:
  ComScope() noexcept : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace sorvane
