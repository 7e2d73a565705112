#include "settings/settings_file.h"

#include "settings/ini_text.h"

namespace sorvane {
namespace {

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == path.npos ? std::u16string() : path.substr(0, slash);
}

// Missing and unreadable files both give empty text here; a save that would
// overwrite an unreadable file refuses instead (see SaveInto).
std::string ReadOrEmpty(SettingsFileSystem& fs, const std::u16string& path) {
  std::string bytes;
  if (fs.Read(path, bytes) != SettingsFileSystem::ReadResult::Ok) bytes.clear();
  return bytes;
}

}  // namespace

std::u16string TemporaryPathFor(const std::u16string& path) { return path + u".tmp"; }

std::u16string ActiveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at) {
  return fs.FileExists(at.perUser) ? at.perUser : at.besideExe;
}

ValueLookup LookupInFile(std::string_view bytes, const TextCodec& codec) {
  const auto section = codec.Encode(kSettingsSection);
  return [bytes, &codec, section](std::u16string_view key) -> std::u16string {
    const auto encodedKey = codec.Encode(key);
    if (!section || !encodedKey) return {};
    const auto value = ini::FindValue(bytes, *section, *encodedKey);
    return value ? codec.Decode(*value) : std::u16string();
  };
}

void LoadSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                      const FolderCheck& keepFolder, Settings& settings) {
  const std::string bytes = ReadOrEmpty(fs, ActiveSettingsFile(fs, at));
  ReadSettingsFrom(LookupInFile(bytes, codec), keepFolder, settings);
}

std::optional<std::string> SettingsFileBytes(std::string_view old, const TextCodec& codec, const Settings& settings) {
  const auto section = codec.Encode(kSettingsSection);
  if (!section) return std::nullopt;
  std::string bytes(old);
  for (const SettingWrite& write : SettingsWrites(settings)) {
    const auto key = codec.Encode(write.key);
    const auto value = codec.Encode(write.value);
    if (!key || !value) return std::nullopt;
    auto next = ini::WithValue(bytes, *section, *key, *value);
    if (!next) return std::nullopt;
    bytes = std::move(*next);
  }
  return bytes;
}

bool WriteFileAtomically(SettingsFileSystem& fs, const std::u16string& path, std::string_view bytes) {
  const std::u16string temp = TemporaryPathFor(path);
  auto file = fs.Create(temp);
  if (!file) return false;
  bool ok = file->Write(bytes) && file->Flush();
  ok = file->Close() && ok;
  file.reset();
  if (ok) ok = fs.Replace(temp, path);
  if (!ok) fs.Remove(temp);
  return ok;
}

namespace {

// Writes the settings into `target`, keeping its other lines.
bool SaveInto(SettingsFileSystem& fs, const std::u16string& target, const TextCodec& codec,
              const Settings& settings) {
  std::string old;
  // An existing file that cannot be read is not overwritten: its other lines would be lost.
  if (fs.Read(target, old) == SettingsFileSystem::ReadResult::Failed) return false;
  const auto bytes = SettingsFileBytes(old, codec, settings);
  return bytes && WriteFileAtomically(fs, target, *bytes);
}

}  // namespace

SaveResult SaveSettingsFile(SettingsFileSystem& fs, const SettingsLocations& at, const TextCodec& codec,
                            const Settings& settings) {
  // Encoding failures are final: no other place would store the value either.
  if (!SettingsFileBytes({}, codec, settings)) return SaveResult::Unstorable;
  if (fs.FileExists(at.perUser))
    return SaveInto(fs, at.perUser, codec, settings) ? SaveResult::Saved : SaveResult::Failed;
  if (SaveInto(fs, at.besideExe, codec, settings)) return SaveResult::Saved;
  if (at.perUser.empty() || !fs.CreateFolder(FolderOf(at.perUser))) return SaveResult::Failed;
  // The per-user file starts from what the old one held, so its other lines move along.
  std::string old;
  if (fs.Read(at.besideExe, old) == SettingsFileSystem::ReadResult::Failed) old.clear();
  const auto bytes = SettingsFileBytes(old, codec, settings);
  return bytes && WriteFileAtomically(fs, at.perUser, *bytes) ? SaveResult::SavedPerUser : SaveResult::Failed;
}

}  // namespace sorvane
