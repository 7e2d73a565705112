#pragma once
// Which settings file is active, loading it, and saving it atomically, over a
// small file-system interface so every failing step can be tried in tests.
// Portable: no Windows header.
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
  enum class [[nodiscard]] ReadResult { Ok, Missing, Failed };
  virtual ~SettingsFileSystem() = default;
  virtual bool FileExists(const std::u16string& path) = 0;
  virtual ReadResult Read(const std::u16string& path, std::string& bytes) = 0;
  // True when the folder exists afterwards.
  [[nodiscard]] virtual bool CreateFolder(const std::u16string& path) = 0;
  // Creates or truncates; null when that fails.
  virtual std::unique_ptr<WritableFile> Create(const std::u16string& path) = 0;
  // Puts `from` in the place of `to` in one step: afterwards `to` is either
  // the old file or the new one.
  [[nodiscard]] virtual bool Replace(const std::u16string& from, const std::u16string& to) = 0;
  virtual void Remove(const std::u16string& path) = 0;
};

// The per-user file when it exists, otherwise the one beside the executable.
std::u16string ActiveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at);

// Reads the active file (a missing or unreadable one reads as empty), in the
// encoding DetectFileEncoding finds.
void LoadSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                      const FolderCheck& keepFolder, Settings& settings);

enum class [[nodiscard]] SaveResult {
  Saved,         // written into the active file
  SavedPerUser,  // the file beside the saver could not be written; the per-user file was written instead
  Unstorable,    // a value cannot be stored at all (e.g. a line break or NUL); nothing touched
  Failed,        // no file could be written; every file as it was
};

// Writes the nine keys into the active file, keeping its other lines and its
// encoding; when the file beside the executable cannot be written, into the
// per-user one instead.
[[nodiscard]] SaveResult SaveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at,
                                          const TextCodec& codec, const Settings& settings);

// The new content of a settings file: `old` with the nine keys written, in
// the encoding `old` is in. A code page 932 file whose new values that code
// page cannot hold becomes UTF-16LE with its mark as a whole, so a file never
// mixes encodings. Empty when a value cannot be stored at all: a line break,
// a NUL, a lone surrogate.
std::optional<std::string> SettingsFileBytes(std::string_view old, const TextCodec& codec, const Settings& settings);

// Lookup of stored values in a file's bytes, in the encoding DetectFileEncoding
// finds. The bytes must outlive the lookup.
ValueLookup LookupInFile(std::string_view bytes, const TextCodec& codec);

// Writes `bytes` to a temporary file beside `path`, flushes it and puts it in
// place; on any failure `path` is left as it was and the temporary removed.
[[nodiscard]] bool WriteFileAtomically(SettingsFileSystem& fs, const std::u16string& path, std::string_view bytes);

// The temporary file a save writes first.
std::u16string TemporaryPathFor(const std::u16string& path);

}  // namespace sorvane
