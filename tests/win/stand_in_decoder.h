#pragma once
// A decoder of the imaging component that exists only in the registry, for the
// formats Wine has no decoder for: the component lists it with the extensions
// it declares, and nothing can decode with it. Removed again when it goes.
// Header-only, for the Windows tests and the end-to-end drivers alike.
#include <windows.h>

#include <string>

namespace sorvane::testing {

class StandInDecoder {
 public:
  // clsid in braces, e.g. L"{5D4A7C4E-0000-4000-8000-000000000001}".
  StandInDecoder(std::wstring clsid, const std::wstring& friendlyName, const std::wstring& extensions)
      : clsid_(std::move(clsid)) {
    ok_ = Set(kInstances + clsid_, L"CLSID", clsid_) && Set(kInstances + clsid_, L"FriendlyName", friendlyName) &&
          Set(L"CLSID\\" + clsid_, L"FriendlyName", friendlyName) &&
          Set(L"CLSID\\" + clsid_, L"FileExtensions", extensions);
  }
  ~StandInDecoder() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (kInstances + clsid_).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (kInstances + clsid_).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsid_).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsid_).c_str());
  }
  StandInDecoder(const StandInDecoder&) = delete;
  StandInDecoder& operator=(const StandInDecoder&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

 private:
  // CATID_WICBitmapDecoders: where the component looks for its decoders.
  static constexpr const wchar_t* kInstances = L"CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\";

  [[nodiscard]] static bool Set(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const LONG r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }

  std::wstring clsid_;
  bool ok_ = false;
};

}  // namespace sorvane::testing
