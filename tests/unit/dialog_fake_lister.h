/*
 * Keeps folders in memory and answers List from them, handing matching entries to the callback in
 * the order they were added. Tests fill it with Add and MakeFolder, script failures with Fail, and
 * read the patterns asked for from calls.
 */
#pragma once
// An in-memory folder listing for the dialog's tests: patterns are answered by
// folder (the text before the last backslash) and a case-insensitive suffix.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pictures/folder_scan.h"

namespace sorvane::testing {

class FakeFolders : public FileLister {
 public:
  void Add(const std::u16string& folder, const std::u16string& name, uint32_t attributes = 32) {
    folders[folder].push_back({name, attributes});
  }
  // Creates the folder without entries. List then succeeds and finds nothing, while an unknown
  // folder makes it fail.
  void MakeFolder(const std::u16string& folder) { folders[folder]; }

  // The mask is not applied: entries of every attribute reach the callback, which has to sort them
  // out itself. Stopping early still counts as success.
  bool List(const std::u16string& pattern, uint32_t mask,
            const std::function<bool(const ListedEntry&)>& onEntry) const override {
    // Recorded before the failure check, so failed tries and retries are counted too.
    calls.push_back(pattern);
    if (failing.count(pattern)) {
      // With Fail(pattern, 1) the first call fails and brings this to 0; the second lists
      // normally.
      int& left = failuresLeft[pattern];
      if (left < 0) return false;
      if (left > 0) {
        --left;
        return false;
      }
    }
    const size_t cut = pattern.rfind(u'\\');
    if (cut == pattern.npos) return false;
    const auto it = folders.find(pattern.substr(0, cut));
    if (it == folders.end()) return false;
    const std::u16string wildcard = pattern.substr(cut + 1);
    for (const ListedEntry& e : it->second) {
      if (!Matches(wildcard, e.name)) continue;
      if (!onEntry(e)) break;
    }
    return true;
  }

  // The pattern fails this many times, then lists normally (-1: always fails).
  void Fail(const std::u16string& pattern, int times = -1) {
    failing.insert(pattern);
    failuresLeft[pattern] = times;
  }

  std::map<std::u16string, std::vector<ListedEntry>> folders;
  std::set<std::u16string> failing;
  mutable std::map<std::u16string, int> failuresLeft;
  mutable std::vector<std::u16string> calls;

 private:
  static char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
  static bool Matches(const std::u16string& wildcard, const std::u16string& name) {
    if (wildcard == u"*.*") return true;
    const std::u16string suffix = wildcard.substr(1);  // "*.bmp" -> ".bmp"
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
      if (Lower(name[name.size() - suffix.size() + i]) != Lower(suffix[i])) return false;
    return true;
  }
};

}  // namespace sorvane::testing
