#pragma once
// Which settings file is active, loading it, and saving it atomically, over a
// small file-system interface so every failing step can be tried in tests.
// Portable: no Windows header.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "base/text_codec.h"

namespace sorvane {

struct SettingsLocations {
  std::u16string perUser;    // %APPDATA%\Sorvane\Sorvane.ini
  std::u16string besideExe;  // <folder of the executable>\Sorvane.ini
};

// Why a settings file could not be read or written: what the user is told.
enum class [[nodiscard]] FileProblem : uint8_t {
  None,
  Missing,   // no such file; only reading meets it, and it is no fault
  InUse,     // another program holds it; usually over within moments, so retried
  Denied,    // this user may not (rights, a read-only file, a write-protected disk)
  IsFolder,  // a folder stands where the file should be: it holds no settings, but takes no file either
  TooLarge,  // more than kLargestSettingsFile
  NoMemory,  // the memory to hold it, or to make the new one, could not be had
  Full,      // the disk is full
  Failed,    // a device error or anything else
};

// A settings file may hold anything beside the keys; past this it cannot be
// held in memory twice over, as a save needs.
inline constexpr int64_t kLargestSettingsFile = int64_t(256) << 20;

// A file being written; dropping it without Close abandons it.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
  [[nodiscard]] virtual bool Flush() = 0;  // to the disk, not only to the system
  [[nodiscard]] virtual bool Close() = 0;
};

class SettingsFileSystem {
 public:
  virtual ~SettingsFileSystem() = default;
  virtual bool FileExists(const std::u16string& path) = 0;
  // None when the whole file is in bytes.
  virtual FileProblem Read(const std::u16string& path, std::string& bytes) = 0;
  // True when the folder exists afterwards.
  [[nodiscard]] virtual bool CreateFolder(const std::u16string& path) = 0;
  // Creates or truncates; null when that fails.
  virtual std::unique_ptr<WritableFile> Create(const std::u16string& path) = 0;
  // Puts `from` in the place of `to` in one step: afterwards `to` is either
  // the old file or the new one.
  [[nodiscard]] virtual bool Replace(const std::u16string& from, const std::u16string& to) = 0;
  virtual void Remove(const std::u16string& path) = 0;
  // Why the last Create, Write, Flush, Close or Replace that failed did.
  virtual FileProblem LastProblem() const { return FileProblem::Failed; }
  // Waits before another try at a file that is in use.
  virtual void Pause(int milliseconds) = 0;
};

// The pauses between tries at a file another program holds: about a second
// in all, far longer than a scanner or a backup usually takes.
inline constexpr int kInUsePauses[] = {10, 20, 40, 80, 150, 250, 450};

// The per-user file when it exists, otherwise the one beside the executable.
// Only a save that cannot write beside the executable makes the per-user file.
std::u16string ActiveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at);

// How the reading of the settings went.
struct SettingsRead {
  std::u16string file;                         // the active file
  FileProblem problem = FileProblem::Missing;  // None: read; Missing or IsFolder: no file, the defaults
  // The file exists and may hold the user's settings, but they could not be read.
  bool failed() const {
    return problem != FileProblem::None && problem != FileProblem::Missing && problem != FileProblem::IsFolder;
  }
};

// Reads the active file in the encoding DetectFileEncoding finds, trying
// again for a while when it is in use. A file that cannot be read gives what
// a missing one gives, the defaults; the result says why.
SettingsRead LoadSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                              Settings& settings);

// Reads `path`, trying again while another program holds it.
FileProblem ReadPatiently(SettingsFileSystem& fs, const std::u16string& path, std::string& bytes);

enum class [[nodiscard]] SaveResult {
  Saved,         // written into the active file
  SavedPerUser,  // the folder beside the saver cannot be written; the per-user file was written instead
  Unstorable,    // a value cannot be stored at all (e.g. a line break or NUL); nothing touched
  Failed,        // nothing written; every file as it was
};

struct [[nodiscard]] SaveOutcome {
  SaveResult result;
  FileProblem problem = FileProblem::None;  // why it failed, when known
  std::u16string file;                      // the file written, or the one that failed
  SaveOutcome(SaveResult r, FileProblem p = FileProblem::None, std::u16string f = {})
      : result(r), problem(p), file(std::move(f)) {}
  friend bool operator==(const SaveOutcome& a, SaveResult b) { return a.result == b; }
};

// Writes every key into the active file, keeping its other bytes and its
// encoding. Only when the place beside the executable cannot take the file
// (the folder cannot be written, or a folder has the file's name) does it go
// to the per-user file instead: never for a file there that exists but cannot
// be read, nor for one that another program holds.
SaveOutcome SaveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                             const Settings& settings);

// The new content of a settings file: `old` with every key written, in
// the encoding `old` is in. A code page 932 file whose new values that code
// page cannot hold becomes UTF-16LE with its mark as a whole, so a file never
// mixes encodings. Empty when a value cannot be stored at all: a line break,
// a NUL, a lone surrogate.
std::optional<std::string> SettingsFileBytes(std::string_view old, const TextCodec& codec, const Settings& settings);

// Lookup of stored values in a file's bytes, in the encoding DetectFileEncoding
// finds. The bytes must outlive the lookup.
ValueLookup LookupInFile(std::string_view bytes, const TextCodec& codec);

// Writes `bytes` to a temporary file beside `path`, flushes it and puts it in
// place, trying again while another program holds `path`; on any failure
// `path` is left as it was and the temporary removed.
FileProblem WriteFileAtomically(SettingsFileSystem& fs, const std::u16string& path, std::string_view bytes);

// The temporary file a save writes first.
std::u16string TemporaryPathFor(const std::u16string& path);

}  // namespace sorvane
