#include "settings/settings_store_win.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <exception>

#include "platform/codepage_win.h"
#include "base/folder_paths.h"
#include "platform/file_lister_win.h"
#include "platform/file_read_win.h"
#include "platform/handles_win.h"
#include "platform/text_win.h"

namespace sorvane {
namespace {

constexpr wchar_t kFileName[] = L"Sorvane.ini";
// Anything bigger is not a settings file; reading it would only cost memory.
constexpr LONGLONG kLargestFile = 16LL << 20;

const wchar_t* W(const std::u16string& s) { return AsWide(s); }

class SystemFile final : public WritableFile {
 public:
  explicit SystemFile(UniqueFile file) : file_(std::move(file)) {}

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
      bytes.remove_prefix(written);
    }
    return true;
  }
  bool Flush() override { return FlushFileBuffers(file_.get()) != FALSE; }
  bool Close() override { return CloseHandle(file_.release()) != FALSE; }

 private:
  UniqueFile file_;
};

class SystemFiles final : public SettingsFileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  ReadResult Read(const std::u16string& path, std::string& bytes) override {
    switch (ReadFileBytes(W(path), kLargestFile, bytes)) {
      case FileRead::Ok: return ReadResult::Ok;
      case FileRead::Missing: return ReadResult::Missing;
      default: return ReadResult::Failed;
    }
  }

  bool CreateFolder(const std::u16string& path) override {
    if (CreateDirectoryW(W(path), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<WritableFile> Create(const std::u16string& path) override {
    UniqueFile file(
        CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    return std::make_unique<SystemFile>(std::move(file));
  }

  bool Replace(const std::u16string& from, const std::u16string& to) override {
    // One rename over the old file: a crash leaves either the old or the new one.
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  }

  void Remove(const std::u16string& path) override { DeleteFileW(W(path)); }
};

std::u16string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::u16string() : FromWide(std::wstring_view(path).substr(0, slash));
}

std::u16string UserSettingsFolder() {
  wchar_t appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)) || !appData[0])
    return {};
  return FromWide(appData) + u"\\Sorvane";
}

}  // namespace

SettingsFileSystem& SystemSettingsFiles() {
  static SystemFiles files;
  return files;
}

SettingsLocations DefaultSettingsLocations() {
  SettingsLocations at;
  if (auto user = UserSettingsFolder(); !user.empty()) at.perUser = user + u"\\" + FromWide(kFileName);
  at.besideExe = ExecutableFolder() + u"\\" + FromWide(kFileName);
  return at;
}

Settings ReadSettingsAt(const SettingsLocations& at, const FileLister& lister) {
  Settings settings;
  try {
    LoadSettingsFile(SystemSettingsFiles(), at, SystemCp932(),
                     [&](const std::u16string& folder, const Settings&) { return FolderExists(folder, lister); },
                     settings);
  } catch (const std::exception&) {
    // Out of memory while reading: start with what was read so far.
  }
  return settings;
}

SaveResult SaveSettingsAt(const SettingsLocations& at, const Settings& values) {
  try {
    return SaveSettingsFile(SystemSettingsFiles(), at, SystemCp932(), values);
  } catch (const std::exception&) {
    return SaveResult::Failed;
  }
}

Settings ReadSettings() { return ReadSettingsAt(DefaultSettingsLocations(), SystemFileLister()); }

SaveResult SaveSettings(const Settings& values) { return SaveSettingsAt(DefaultSettingsLocations(), values); }

}  // namespace sorvane
