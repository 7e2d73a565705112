// Test stand-in for password.cpl: the answer is the first byte of
// password-answer.txt beside it ('1' passes, anything else refuses); each call is
// counted in password-calls.txt.
#include <windows.h>

static void BesideModule(char* path, const char* name) {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&BesideModule), &self);
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  while (n > 0 && path[n - 1] != '\\') --n;
  lstrcpyA(path + n, name);
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
  char path[MAX_PATH + 32];
  BesideModule(path, "password-calls.txt");
  HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    DWORD w;
    WriteFile(log, "verify\n", 7, &w, nullptr);
    CloseHandle(log);
  }
  BesideModule(path, "password-answer.txt");
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char c = '0';
  DWORD got = 0;
  if (h != INVALID_HANDLE_VALUE) {
    ReadFile(h, &c, 1, &got, nullptr);
    CloseHandle(h);
  }
  return c == '1';
}
