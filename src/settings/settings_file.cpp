#include "settings/settings_file.h"

#include <memory>
#include <vector>

#include "settings/file_encoding.h"
#include "settings/ini_text.h"

namespace sorvane {
namespace {

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == path.npos ? std::u16string() : path.substr(0, slash);
}

// Runs `attempt` again after each pause while it finds the file in use.
template <class Try>
FileProblem Patiently(SettingsFileSystem& fs, const Try& attempt) {
  FileProblem problem = attempt();
  for (const int pause : kInUsePauses) {
    if (problem != FileProblem::InUse) break;
    fs.Pause(pause);
    problem = attempt();
  }
  return problem;
}

}  // namespace

std::u16string TemporaryPathFor(const std::u16string& path) { return path + u".tmp"; }

std::u16string ActiveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at) {
  return fs.FileExists(at.perUser) ? at.perUser : at.besideExe;
}

FileProblem ReadPatiently(SettingsFileSystem& fs, const std::u16string& path, std::string& bytes) {
  return Patiently(fs, [&] {
    bytes.clear();
    const FileProblem problem = fs.Read(path, bytes);
    if (problem != FileProblem::None) bytes.clear();
    return problem;
  });
}

ValueLookup LookupInFile(std::string_view bytes, const TextCodec& codec) {
  FileEncoding encoding = DetectFileEncoding(bytes);
  if (encoding == FileEncoding::Cp932AfterUtf8Mark) {
    bytes.remove_prefix(kUtf8Mark.size());
    encoding = FileEncoding::Cp932;
  }
  switch (encoding) {
    case FileEncoding::Cp932AfterUtf8Mark:
    case FileEncoding::Cp932: {
      const auto section = codec.Encode(kSettingsSection);
      return [bytes, &codec, section](std::u16string_view key) -> std::u16string {
        const auto encodedKey = codec.Encode(key);
        if (!section || !encodedKey) return {};
        const auto value = ini::FindValue(bytes, *section, *encodedKey);
        return value ? codec.Decode(*value) : std::u16string();
      };
    }
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithMark:
      return [bytes](std::u16string_view key) -> std::u16string {
        const auto section = Utf8FromUtf16(kSettingsSection), encodedKey = Utf8FromUtf16(key);
        if (!section || !encodedKey) return {};
        const auto value = ini::FindValue(bytes, *section, *encodedKey, ini::Bytes::Utf8);
        return value ? Utf16FromUtf8(*value) : std::u16string();
      };
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE: {
      const bool bigEndian = encoding == FileEncoding::Utf16BE;
      const auto units = std::make_shared<const std::u16string>(UnitsFromBytes(bytes, bigEndian));
      return [units](std::u16string_view key) -> std::u16string {
        return ini::FindValue(*units, kSettingsSection, key).value_or(std::u16string());
      };
    }
  }
  return [](std::u16string_view) { return std::u16string(); };
}

SettingsRead LoadSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                              Settings& settings) {
  SettingsRead read;
  read.file = ActiveSettingsFile(fs, at);
  std::string bytes;
  read.problem = ReadPatiently(fs, read.file, bytes);
  ReadSettingsFrom(LookupInFile(bytes, codec), settings);
  return read;
}

namespace {

// The writes applied to a file's text in its own units; empty when a key
// or value has no form there or cannot be one line.
template <class Text, class Encode, class Edit>
std::optional<Text> WithWrites(Text text, const std::vector<SettingWrite>& writes, const Encode& encode,
                               const Edit& edit) {
  const auto section = encode(kSettingsSection);
  if (!section) return std::nullopt;
  for (const SettingWrite& write : writes) {
    const auto key = encode(write.key), value = encode(write.value);
    if (!key || !value) return std::nullopt;
    auto next = edit(text, *section, *key, *value);
    if (!next) return std::nullopt;
    text = std::move(*next);
  }
  return text;
}

std::optional<std::string> InUnits(std::u16string units, const std::vector<SettingWrite>& writes, bool bigEndian) {
  const auto same = [](std::u16string_view s) { return std::optional<std::u16string>(s); };
  const auto edit = [](std::u16string_view text, std::u16string_view section, std::u16string_view key,
                       std::u16string_view value) { return ini::WithValueSet(text, section, key, value); };
  const auto edited = WithWrites(std::move(units), writes, same, edit);
  if (!edited) return std::nullopt;
  return BytesFromUnits(*edited, bigEndian);
}

}  // namespace

std::optional<std::string> SettingsFileBytes(std::string_view old, const TextCodec& codec, const Settings& settings) {
  const std::vector<SettingWrite> writes = SettingsWrites(settings);
  // A lone surrogate is not text: no encoding would read it back the same.
  for (const SettingWrite& write : writes)
    if (!IsWellFormedUtf16(write.value)) return std::nullopt;

  FileEncoding encoding = DetectFileEncoding(old);
  if (encoding == FileEncoding::Cp932AfterUtf8Mark) {
    // The mark was wrong: the file goes back to plain code page 932.
    old.remove_prefix(kUtf8Mark.size());
    encoding = FileEncoding::Cp932;
  }
  switch (encoding) {
    case FileEncoding::Cp932AfterUtf8Mark:
    case FileEncoding::Cp932: {
      const auto encode = [&codec](std::u16string_view s) { return codec.Encode(s); };
      const auto edit = [](std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) { return ini::WithValueSet(text, section, key, value); };
      bool encodable = true;
      for (const SettingWrite& write : writes) encodable = encodable && encode(write.value);
      if (encodable) return WithWrites(std::string(old), writes, encode, edit);
      // A folder code page 932 cannot hold: the whole file moves to UTF-16
      // with its mark, the Unicode form the profile functions read, so one
      // file never holds two encodings.
      std::u16string units = u"\uFEFF";
      units += codec.Decode(old);
      return InUnits(std::move(units), writes, false);
    }
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithMark: {
      const auto edit = [](std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
        return ini::WithValueSet(text, section, key, value, ini::Bytes::Utf8);
      };
      return WithWrites(std::string(old), writes, Utf8FromUtf16, edit);
    }
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE: {
      const bool bigEndian = encoding == FileEncoding::Utf16BE;
      return InUnits(UnitsFromBytes(old, bigEndian), writes, bigEndian);
    }
  }
  return std::nullopt;
}

FileProblem WriteFileAtomically(SettingsFileSystem& fs, const std::u16string& path, std::string_view bytes) {
  const std::u16string temp = TemporaryPathFor(path);
  std::unique_ptr<WritableFile> file;
  FileProblem problem = Patiently(fs, [&] {
    file = fs.Create(temp);
    return file ? FileProblem::None : fs.LastProblem();
  });
  if (problem != FileProblem::None) return problem;
  bool ok = file->Write(bytes) && file->Flush();
  if (!ok) problem = fs.LastProblem();
  if (!file->Close() && ok) problem = fs.LastProblem(), ok = false;
  file.reset();
  if (ok) problem = Patiently(fs, [&] { return fs.Replace(temp, path) ? FileProblem::None : fs.LastProblem(); });
  if (problem != FileProblem::None) fs.Remove(temp);
  return problem;
}

namespace {

struct Attempt {
  FileProblem problem = FileProblem::None;
  bool reading = false;  // the old file could not be read
};

// Writes the settings into `target`, keeping its other bytes.
Attempt SaveInto(SettingsFileSystem& fs, const std::u16string& target, const TextCodec& codec,
                 const Settings& settings) {
  std::string old;
  // An existing file that cannot be read is not overwritten: its other bytes would be lost.
  const FileProblem read = ReadPatiently(fs, target, old);
  if (read != FileProblem::None && read != FileProblem::Missing && read != FileProblem::IsFolder) return {read, true};
  const auto bytes = SettingsFileBytes(old, codec, settings);
  if (!bytes) return {FileProblem::Failed};
  return {WriteFileAtomically(fs, target, *bytes)};
}

// The per-user file is for a place that takes no file (a folder the user may
// not write, a folder of the file's name, a full or failing disk), never for
// a file there that may hold the user's settings and is unreadable or in use.
bool PerUserFileMayHelp(const Attempt& a) { return !a.reading && a.problem != FileProblem::InUse; }

}  // namespace

SaveOutcome SaveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                             const Settings& settings) {
  // Encoding failures are final: no other place would store the value either.
  if (!SettingsFileBytes({}, codec, settings)) return {SaveResult::Unstorable};
  if (fs.FileExists(at.perUser)) {
    const Attempt a = SaveInto(fs, at.perUser, codec, settings);
    if (a.problem == FileProblem::None) return {SaveResult::Saved, FileProblem::None, at.perUser};
    return {SaveResult::Failed, a.problem, at.perUser};
  }
  const Attempt beside = SaveInto(fs, at.besideExe, codec, settings);
  if (beside.problem == FileProblem::None) return {SaveResult::Saved, FileProblem::None, at.besideExe};
  const SaveOutcome failed{SaveResult::Failed, beside.problem, at.besideExe};
  if (!PerUserFileMayHelp(beside) || at.perUser.empty() || !fs.CreateFolder(FolderOf(at.perUser))) return failed;
  // The per-user file starts from what the old one held, so its other lines move along.
  std::string old;
  if (ReadPatiently(fs, at.besideExe, old) != FileProblem::None) old.clear();
  const auto bytes = SettingsFileBytes(old, codec, settings);
  if (!bytes || WriteFileAtomically(fs, at.perUser, *bytes) != FileProblem::None) return failed;
  return {SaveResult::SavedPerUser, beside.problem, at.perUser};
}

}  // namespace sorvane
