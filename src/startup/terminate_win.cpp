// The saver's own terminate handler. libstdc++'s default one prints the type of
// the exception, demangled, to a console a GUI program does not have: it costs
// the whole demangler (about 48 KB, under terms of its own) for a text nobody
// reads.
#include <windows.h>

#include <exception>

namespace __gnu_cxx {

// libstdc++ installs its handler by this name. Defined in the program itself, the
// link never needs the library's one, nor the demangler behind it.
void __verbose_terminate_handler() {
  OutputDebugStringW(L"Sorvane: terminated by an unhandled exception\n");
  // No message box over a running show: end at once, with the exit code abort gives.
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) {
  }
}

}  // namespace __gnu_cxx
