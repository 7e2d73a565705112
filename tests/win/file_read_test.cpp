/*
 * Writes known bytes to files in the temporary folder, reads them back in one call, in growing
 * steps or through a COM stream, and compares the result with the string they came from. A
 * FileReader is opened, read on with ReadTo, then handed over by Stream or TakeAll. The stream
 * tests share SeekTo and ReadSome, which check each HRESULT themselves, so a test body compares
 * just positions and bytes.
 */
#include "platform/file_read_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/file_stream_win.h"
#include "platform/handles_win.h"

using namespace sorvane;

namespace {

// The process id in the name keeps test programs running at once apart, while the same name within
// one process replaces the earlier file. The handle shares nothing, so it has to close before a
// test can open the path, which happens as f goes out of scope on return.
std::wstring TempFile(const wchar_t* name, const std::string& content) {
  wchar_t dir[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, dir);
  const std::wstring path = std::wstring(dir) + L"sorvane_read_" + std::to_wstring(GetCurrentProcessId()) + name;
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // Empty content needs no write, as CREATE_ALWAYS already leaves a file of zero bytes.
  if (!content.empty()) WriteFile(f.get(), content.data(), DWORD(content.size()), &written, nullptr);
  return path;
}

TEST(ReadFileBytes, WholeHeadTooLargeAndMissing) {
  const std::string content = "0123456789abcdef";
  const std::wstring path = TempFile(L"a.bin", content);
  const std::wstring empty = TempFile(L"empty.bin", "");
  struct Case { std::wstring path; int64_t max; bool head; FileRead result; std::string bytes; int64_t size; };
  // The limit is inclusive: 16 bytes pass with max 16 and are TooLarge with 15, where the size is
  // still reported but no bytes are. With head set the limit cuts instead of refusing, so max 4
  // gives "0123" and size 16.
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
    // Starts non-empty so that a failed or empty read must clear it to match the expected "".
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
  // This handle already has write access, so the read succeeds only if it opens the file sharing
  // writes.
  EXPECT_EQ(ReadFileBytes(path.c_str(), 100, bytes), FileRead::Ok);
  EXPECT_EQ(bytes, content);
  // The writer was opened without FILE_SHARE_DELETE, so the file can't be deleted until it closes.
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
  size_t held = 0;
  // A step back or to where it already is reads nothing; past the end stops at it.
  for (int64_t upTo : {int64_t(10), int64_t(4), int64_t(10), int64_t(1000), int64_t(4096), int64_t(1) << 40}) {
    ASSERT_EQ(file.ReadTo(upTo), FileRead::Ok) << upTo;
    // The head never shrinks and never passes the file's end: the steps give 10, 10, 10, 1000,
    // 4096 and 5000. The last request, 1 << 40, has all its low 32 bits zero, so a size cut to 32
    // bits would read nothing more.
    const size_t want = size_t(std::min<int64_t>(std::max<int64_t>(upTo, int64_t(held)), 5000));
    held = file.head().size();
    ASSERT_EQ(held, want) << upTo;
    EXPECT_EQ(file.head(), content.substr(0, want)) << upTo;
  }
  EXPECT_TRUE(file.whole());
  FileReader missing;
  EXPECT_EQ(missing.Open((path + L".missing").c_str()), FileRead::Missing);
  // After a failed Open there is no file to read, which must show as an error and not as an empty
  // Ok.
  EXPECT_EQ(missing.ReadTo(10), FileRead::Failed);
  EXPECT_EQ(missing.head(), "");
  DeleteFileW(path.c_str());
}

// What the reader has read is never read from the file again: the head comes
// from memory, through its stream and when the whole file is taken, and only
// the rest from the file. Shown by changing the file's first bytes after they
// were read.
TEST(FileReader, TheHeadIsServedFromMemoryAndOnlyTheRestIsRead) {
  const std::string content(200'000, 'a');
  const std::wstring path = TempFile(L"head.bin", content);
  FileReader file;
  ASSERT_EQ(file.Open(path.c_str()), FileRead::Ok);
  // The expected bytes below change from a to b at exactly 1000, so ReadTo must not read ahead.
  ASSERT_EQ(file.ReadTo(1000), FileRead::Ok);
  EXPECT_FALSE(file.whole());
  {
    UniqueFile writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    const std::string changed(content.size(), 'b');
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writer.get(), changed.data(), DWORD(changed.size()), &written, nullptr));
  }
  const std::string expected = std::string(1000, 'a') + std::string(content.size() - 1000, 'b');
  const ComRef<IStream> s = file.Stream();
  ASSERT_TRUE(s);
  std::string streamed;
  char buffer[4096];
  // A read at the end may return S_FALSE, which also counts as success, so the zero count is what
  // ends the loop.
  for (ULONG got = 0; SUCCEEDED(s->Read(buffer, sizeof buffer, &got)) && got > 0;) streamed.append(buffer, got);
  EXPECT_EQ(streamed, expected);
  std::string all;
  // The stream has been read to its end by now, and taking all must still start at the first byte.
  ASSERT_EQ(file.TakeAll(all), FileRead::Ok);
  EXPECT_EQ(all, expected);
  EXPECT_EQ(file.head(), "") << "taking all lets the file go";
  DeleteFileW(path.c_str());
}

}  // namespace

// The windowed stream on a file reads what the file holds wherever the reader
// seeks, reports the end and the size, and clones with a position of its own.
namespace {

// The i / 251 term keeps the pattern from repeating every 256 bytes, so data from the wrong offset
// shows. Byte 0 is 0, but byte 65536 is 5, since 65536 / 251 is 261 and 261 & 0xFF is 5.
std::string Content(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
  return s;
}

// Returns the new position from the start, whatever the origin. The check is an EXPECT because
// gtest's ASSERT macros need a function returning void.
uint64_t SeekTo(IStream* s, int64_t move, DWORD origin) {
  LARGE_INTEGER m;
  m.QuadPart = move;
  ULARGE_INTEGER now{};
  EXPECT_EQ(s->Seek(m, origin, &now), S_OK);
  return now.QuadPart;
}

// Cuts the string to the count reported, so a short read can't hide behind zero padding. Callers
// expect S_OK for a full read and S_FALSE for a short one.
std::string ReadSome(IStream* s, ULONG n, HRESULT expected) {
  std::string out(n, '\0');
  ULONG got = 0;
  EXPECT_EQ(s->Read(out.data(), n, &got), expected);
  out.resize(got);
  return out;
}

}  // namespace

TEST(FileStream, ReadsWhatTheFileHoldsWhereverItSeeks) {
  const std::string content = Content(300'000);  // several of the stream's windows
  const std::wstring path = TempFile(L"a.bin", content);
  const ComRef<IStream> s = OpenFileStream(path.c_str());
  ASSERT_TRUE(s);
  // A decoder's kilobytes, in order, then jumps back and forth and a big read.
  std::string all;
  for (int i = 0; i < 100; ++i) all += ReadSome(s.get(), 1024, S_OK);
  EXPECT_EQ(all, content.substr(0, 102'400));
  EXPECT_EQ(SeekTo(s.get(), 70'000, STREAM_SEEK_SET), 70'000u);
  EXPECT_EQ(ReadSome(s.get(), 10, S_OK), content.substr(70'000, 10));
  // The 10 bytes just read left the position at 70,010, so 20 back is 69,990.
  EXPECT_EQ(SeekTo(s.get(), -20, STREAM_SEEK_CUR), 69'990u);
  EXPECT_EQ(ReadSome(s.get(), 200'000, S_OK), content.substr(69'990, 200'000));
  EXPECT_EQ(SeekTo(s.get(), -5, STREAM_SEEK_END), 299'995u);
  // Only 5 bytes remain of the 100 asked for: they are delivered along with S_FALSE, and the next
  // read gets none.
  EXPECT_EQ(ReadSome(s.get(), 100, S_FALSE), content.substr(299'995));
  EXPECT_EQ(ReadSome(s.get(), 100, S_FALSE), "");
  // Past the end reads nothing; before the start is refused.
  EXPECT_EQ(SeekTo(s.get(), 1'000'000, STREAM_SEEK_SET), 1'000'000u);
  EXPECT_EQ(ReadSome(s.get(), 10, S_FALSE), "");
  LARGE_INTEGER back;
  back.QuadPart = -1;
  EXPECT_NE(s->Seek(back, STREAM_SEEK_SET, nullptr), S_OK);
  // Starts at 1 to prove that the refused write sets the count to 0.
  ULONG written = 1;
  EXPECT_FALSE(SUCCEEDED(s->Write("x", 1, &written)));
  EXPECT_EQ(written, 0u);
}

TEST(FileStream, StatGivesTheSizeAndNameAndACloneKeepsItsOwnPosition) {
  const std::string content = Content(5000);
  const std::wstring path = TempFile(L"b.bin", content);
  const ComRef<IStream> s = OpenFileStream(path.c_str());
  ASSERT_TRUE(s);
  STATSTG stat{};
  ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5000u);
  EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
  ASSERT_NE(stat.pwcsName, nullptr);
  EXPECT_EQ(std::wstring(stat.pwcsName), path);
  // Stat allocates the name with the COM task allocator and the caller owns it.
  CoTaskMemFree(stat.pwcsName);
  // stat still holds the freed pointer here, so the null check proves that STATFLAG_NONAME
  // overwrites the field.
  ASSERT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);

  SeekTo(s.get(), 1000, STREAM_SEEK_SET);
  ComRef<IStream> twin;
  ASSERT_EQ(s->Clone(twin.put()), S_OK);
  // Both start at 1000. The twin moves to 1010 and the original to 1020, so the twin's next read
  // would start elsewhere if they shared a position.
  EXPECT_EQ(ReadSome(twin.get(), 10, S_OK), content.substr(1000, 10));
  EXPECT_EQ(ReadSome(s.get(), 20, S_OK), content.substr(1000, 20));
  EXPECT_EQ(ReadSome(twin.get(), 10, S_OK), content.substr(1010, 10));
  IStream* again = nullptr;
  ASSERT_EQ(twin->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&again)), S_OK);
  // QueryInterface added a reference, which has to be given back.
  again->Release();
}

TEST(FileStream, AMissingFileGivesNoStreamAndTheFileStaysFreeForOthers) {
  const std::wstring path = TempFile(L"c.bin", "abc");
  EXPECT_FALSE(OpenFileStream((path + L".missing").c_str()));
  // Must stay alive across the delete below: any handle it keeps open has to share deletion for
  // that to succeed.
  const ComRef<IStream> s = OpenFileStream(path.c_str());
  ASSERT_TRUE(s);
  // Open for reading, the file can still be replaced and deleted.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}
