#include "platform/file_read_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/handles_win.h"

using namespace sorvane;

namespace {

std::wstring TempFile(const wchar_t* name, const std::string& content) {
  wchar_t dir[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, dir);
  const std::wstring path = std::wstring(dir) + L"sorvane_read_" + std::to_wstring(GetCurrentProcessId()) + name;
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!content.empty()) WriteFile(f.get(), content.data(), DWORD(content.size()), &written, nullptr);
  return path;
}

TEST(ReadFileBytes, WholeHeadTooLargeAndMissing) {
  const std::string content = "0123456789abcdef";
  const std::wstring path = TempFile(L"a.bin", content);
  const std::wstring empty = TempFile(L"empty.bin", "");
  struct Case { std::wstring path; int64_t max; bool head; FileRead result; std::string bytes; int64_t size; };
  const Case cases[] = {
      {path, 100, false, FileRead::Ok, content, 16},
      {path, 16, false, FileRead::Ok, content, 16},
      {path, 15, false, FileRead::TooLarge, "", 16},
      {path, 4, true, FileRead::Ok, "0123", 16},
      {path, 100, true, FileRead::Ok, content, 16},
      {empty, 10, false, FileRead::Ok, "", 0},
      {path + L".missing", 100, false, FileRead::Missing, "", -1},
      {L"Z:\\no\\such\\folder\\x.bin", 100, false, FileRead::Missing, "", -1},
  };
  for (const auto& c : cases) {
    std::string bytes = "left over";
    int64_t size = -1;
    EXPECT_EQ(ReadFileBytes(c.path.c_str(), c.max, bytes, c.head, &size), c.result) << c.max;
    EXPECT_EQ(bytes, c.bytes) << c.max;
    EXPECT_EQ(size, c.size) << c.max;
  }
  // Open for writing elsewhere, it still reads.
  UniqueFile writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(writer);
  std::string bytes;
  EXPECT_EQ(ReadFileBytes(path.c_str(), 100, bytes), FileRead::Ok);
  EXPECT_EQ(bytes, content);
  writer.reset();
  DeleteFileW(path.c_str());
  DeleteFileW(empty.c_str());
}

TEST(FileReader, ReadsOnInStepsToTheSameBytesAsAWholeRead) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += char('a' + i % 26);
  const std::wstring path = TempFile(L"steps.bin", content);
  FileReader file;
  ASSERT_EQ(file.Open(path.c_str()), FileRead::Ok);
  EXPECT_EQ(file.size(), 5000);
  std::string bytes;
  size_t held = 0;
  // A step back or to where it already is reads nothing; past the end stops at it.
  for (int64_t upTo : {int64_t(10), int64_t(4), int64_t(10), int64_t(1000), int64_t(4096), int64_t(1) << 40}) {
    ASSERT_EQ(file.ReadTo(upTo, bytes), FileRead::Ok) << upTo;
    const size_t want = size_t(std::min<int64_t>(std::max<int64_t>(upTo, int64_t(held)), 5000));
    held = bytes.size();
    ASSERT_EQ(bytes.size(), want) << upTo;
    EXPECT_EQ(bytes, content.substr(0, want)) << upTo;
  }
  FileReader missing;
  EXPECT_EQ(missing.Open((path + L".missing").c_str()), FileRead::Missing);
  std::string none = "left over";
  EXPECT_EQ(missing.ReadTo(10, none), FileRead::Failed);
  EXPECT_EQ(none, "");
  DeleteFileW(path.c_str());
}

}  // namespace
