/*
 * Carries out the settings file work on Windows: it finds the two possible places of the file and
 * hands them, with a Win32 file system, to the portable load and save code. Failing system calls
 * are turned into FileProblem values; reading returns them directly, while creating, writing and
 * replacing leave them in one field that LastProblem reports. The entry points at the end catch
 * exceptions, so that running out of memory becomes a result too.
 */
#include "settings/settings_store_win.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <exception>

#include "platform/codepage_win.h"
#include "platform/file_lister_win.h"
#include "platform/handles_win.h"
#include "platform/text_win.h"

namespace sorvane {
namespace {

constexpr wchar_t kFileName[] = L"Sorvane.ini";

const wchar_t* W(const std::u16string& s) { return AsWide(s); }

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileProblem ProblemOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileProblem::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileProblem::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FileProblem::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileProblem::Full;
    default: return FileProblem::Failed;
  }
}

// A refusal to open or replace `path` may mean that a folder is in the way,
// or that another program holds the file without leave to replace it.
FileProblem ProblemWith(const std::u16string& path, DWORD error) {
  const FileProblem problem = ProblemOf(error);
  if (problem != FileProblem::Denied) return problem;
  if (IsFolder(path)) return FileProblem::IsFolder;
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return problem;
  // Asking for DELETE access while sharing everything fails with a sharing violation only if
  // another handle withholds delete sharing, which is what blocks a replacement. OPEN_EXISTING
  // keeps the probe from creating anything.
  UniqueFile probe(CreateFileW(W(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  return !probe && GetLastError() == ERROR_SHARING_VIOLATION ? FileProblem::InUse : problem;
}

// Failures are written through a reference into the SystemFiles that made this object, so it must
// not outlive that one.
class SystemFile final : public WritableFile {
 public:
  SystemFile(UniqueFile file, FileProblem& problem) : file_(std::move(file)), problem_(problem) {}

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // WriteFile counts in 32 bits, so a longer view goes out in pieces of at most 1 GiB; 2.5 GiB
      // would take at least three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) return Fail(GetLastError());
      // A success that wrote nothing would repeat this loop forever, so it counts as a failure,
      // which ProblemOf reports as Failed.
      if (written == 0) return Fail(ERROR_WRITE_FAULT);
      bytes.remove_prefix(written);
    }
    return true;
  }
  bool Flush() override { return FlushFileBuffers(file_.get()) || Fail(GetLastError()); }
  // release() gives up ownership first, so the destructor does not close the same handle again,
  // even when CloseHandle fails.
  bool Close() override { return CloseHandle(file_.release()) || Fail(GetLastError()); }

 private:
  bool Fail(DWORD error) {
    problem_ = ProblemOf(error);
    return false;
  }
  UniqueFile file_;
  FileProblem& problem_;
};

class SystemFiles final : public SettingsFileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  FileProblem Read(const std::u16string& path, std::string& bytes) override {
    bytes.clear();
    UniqueFile file(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return ProblemWith(path, GetLastError());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return ProblemOf(GetLastError());
    // Checked before the buffer is allocated; a file of exactly 256 MiB still passes.
    if (size.QuadPart > kLargestSettingsFile) return FileProblem::TooLarge;
    try {
      bytes.resize(size_t(size.QuadPart));
    } catch (const std::exception&) {
      return FileProblem::NoMemory;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
      if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) {
        // The error is kept before the buffer is cleared, so a partly read file is never handed
        // back as content.
        const DWORD error = GetLastError();
        bytes.clear();
        return ProblemOf(error);
      }
      if (got == 0) break;  // shrank while we read
      done += got;
    }
    // Cuts the zero filling off a file that shrank: 1000 bytes expected and 600 read leaves 600.
    // Bytes added after the size was taken are not read.
    bytes.resize(done);
    return FileProblem::None;
  }

  bool CreateFolder(const std::u16string& path) override {
    if (CreateDirectoryW(W(path), nullptr)) return true;
    // CreateDirectoryW also fails when the folder already exists, which counts as success here; a
    // plain file of that name does not. Parent folders are not created.
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<WritableFile> Create(const std::u16string& path) override {
    // Share mode 0 keeps everyone else out while the handle is open, so the file must be closed
    // before Replace can rename it.
    UniqueFile file(
        CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      problem_ = ProblemOf(GetLastError());
      return nullptr;
    }
    return std::make_unique<SystemFile>(std::move(file), problem_);
  }

  bool Replace(const std::u16string& from, const std::u16string& to) override {
    // One rename over the old file: a crash leaves either the old or the new one.
    if (MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The target is examined, not the source, since a folder, a read-only mark or another
    // program's handle there can refuse the rename.
    problem_ = ProblemWith(to, GetLastError());
    return false;
  }

  void Remove(const std::u16string& path) override { DeleteFileW(W(path)); }
  FileProblem LastProblem() const override { return problem_; }
  void Pause(int milliseconds) override { Sleep(DWORD(milliseconds)); }

 private:
  // Success does not reset this, so it means something only right after a failed call.
  FileProblem problem_ = FileProblem::Failed;
};

std::u16string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut off, so the buffer doubles from 260
    // to 520 and so on, giving up once a buffer of at least 32768 was too small.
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
  // Without a per-user folder the path stays empty, and FileExists answers false for it.
  if (auto user = UserSettingsFolder(); !user.empty()) at.perUser = user + u"\\" + FromWide(kFileName);
  at.besideExe = ExecutableFolder() + u"\\" + FromWide(kFileName);
  return at;
}

Settings ReadSettingsAt(const SettingsLocations& at, SettingsRead* how) {
  Settings settings;
  SettingsRead read;
  // Remains only if loading throws, because the assignment below replaces the whole of read.
  read.file = at.besideExe;
  try {
    read = LoadSettingsFile(SystemSettingsFiles(), at, SystemCp932(), settings);
  } catch (const std::exception&) {
    // Out of memory while reading: start with what was read so far.
    read.problem = FileProblem::NoMemory;
  }
  if (how) *how = std::move(read);
  return settings;
}

SaveOutcome SaveSettingsAt(const SettingsLocations& at, const Settings& values) {
  try {
    return SaveSettingsFile(SystemSettingsFiles(), at, SystemCp932(), values);
  } catch (const std::exception&) {
    // Out of memory: every file is as it was.
    return {SaveResult::Failed, FileProblem::NoMemory, ActiveSettingsFile(SystemSettingsFiles(), at)};
  }
}

Settings ReadSettings(SettingsRead* how) { return ReadSettingsAt(DefaultSettingsLocations(), how); }

SaveOutcome SaveSettings(const Settings& values) { return SaveSettingsAt(DefaultSettingsLocations(), values); }

}  // namespace sorvane
