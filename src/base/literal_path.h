#pragma once
// Listed files are opened by their exact name: with the "\\?\" prefix the system
// neither cuts at MAX_PATH nor reads a name like "con.jpg" as a device.
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The prefixed form of a listed file's full path ("C:\Pics\a.jpg" or
// "\\server\share\a.jpg"), with repeated separators folded. Empty when the path
// needs the system's own reading to mean what it says: relative, with "." or ".."
// parts, forward slashes, or a folder ending in a dot or a space.
std::optional<std::u16string> LiteralPathOf(std::u16string_view path);

}  // namespace sorvane
