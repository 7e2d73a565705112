// Test stand-in for mpr.dll's password change: records its arguments in
// mpr-calls.txt beside itself.
#include <windows.h>

#include <cstdio>

static void AppendBesideModule(const char* line) {
  HMODULE self = nullptr;
  // Looking up the module by this function's own address gives the DLL's folder, not the folder of
  // the program that loaded it. The reference count is left alone, so there is nothing to free.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&AppendBesideModule), &self);
  char path[MAX_PATH];
  // Walking n back to just after the last backslash lets the name overwrite the file part.
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  while (n > 0 && path[n - 1] != '\\') --n;
  lstrcpyA(path + n, "mpr-calls.txt");
  HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD w;
  WriteFile(h, line, lstrlenA(line), &w, nullptr);
  CloseHandle(h);
}

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD a, LPVOID b) {
  char line[256];
  // A null provider is written as "(null)", and longer text is cut to fit the buffer.
  std::snprintf(line, sizeof line, "%s %ld %lu %p\n", provider ? provider : "(null)",
                static_cast<long>(reinterpret_cast<INT_PTR>(owner)), static_cast<unsigned long>(a), b);
  AppendBesideModule(line);
  return 0;
}
