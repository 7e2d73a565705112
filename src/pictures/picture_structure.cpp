/*
 * Checks TIFF and PNG structure with bounded reads before a decoder is given the file, and reads a
 * GIF's transparency flag. The TIFF walk follows the chain of directories, collects sizes and
 * offset tables from their entries, and tests the strip or tile offsets in use against the file
 * size. The PNG walk steps from chunk to chunk and records oversized ones as ranges. Those ranges
 * are later cut out of the bytes in memory, so both steps must work on the same file.
 */
#include "pictures/picture_structure.h"

#include <algorithm>
#include <cstring>

#include "pictures/staging_budget.h"

namespace sorvane {
namespace {

// All n bytes at offset, or false.
bool ReadAll(ReadSource& file, int64_t offset, uint8_t* to, size_t n) noexcept {
  // ReadAt may return fewer bytes than asked, so it is called until n is used up; a result of 0 or
  // less, the end of the file or an error, fails the read.
  while (n > 0) {
    const int64_t got = file.ReadAt(offset, to, n);
    if (got <= 0) return false;
    offset += got;
    to += got;
    n -= size_t(got);
  }
  return true;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// --- TIFF ---

// Bounds of the walk: directories a file may have (a fax of many pages has a
// few hundred), entries a directory may have, and bytes of offset tables read.
constexpr int kMostTiffDirectories = 1024;
constexpr uint32_t kMostTiffEntries = 4096;
constexpr int64_t kMostTiffTableBytes = int64_t(16) << 20;

struct TiffOrder {
  bool little;
  uint32_t U16(const uint8_t* p) const { return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : uint32_t(p[0]) << 8 | p[1]; }
  uint32_t U32(const uint8_t* p) const {
    return little ? U16(p) | U16(p + 2) << 16 : U16(p) << 16 | U16(p + 2);
  }
};

int TiffTypeBytes(uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// The tags that describe the picture itself: what the decoder follows.
bool PictureTag(uint32_t tag) {
  // A fault in one of these tags refuses the file; a fault in another tag only lowers the verdict
  // to NoMetadata.
  switch (tag) {
    case 256: case 257: case 258: case 259: case 262: case 273: case 277: case 278: case 279: case 284:
    case 317: case 320: case 322: case 323: case 324: case 325: case 338: case 339: case 347: case 530:
      return true;
    default: return false;
  }
}

// An entry's offset table (strips or tiles), where its values lie.
struct Table {
  bool present = false;
  uint32_t type = 0, count = 0;
  int64_t at = 0;      // in the file, or -1 when the values lie in the entry
  uint8_t inline_[4] = {};
};

// -1 means the tag was absent, which keeps it apart from a stored 0: one tile tag with the value 0
// still makes the directory tiled, and it is then refused.
struct Directory {
  int64_t width = -1, height = -1;
  int64_t tileWidth = -1, tileLength = -1;
  Table stripOffsets, tileOffsets;
};

// A 16-bit value fills the first two bytes of the four-byte field. In a big-endian file 00 64 00
// 00 is 100, while reading all four bytes would give 6553600.
int64_t Value(const TiffOrder& order, const uint8_t* entry) {
  const uint32_t type = order.U16(entry + 2);
  return type == 3 ? int64_t(order.U16(entry + 8)) : int64_t(order.U32(entry + 8));
}

// Every value of an offset table points inside the file.
StructureVerdict CheckTable(ReadSource& file, int64_t fileBytes, const TiffOrder& order, const Table& table,
                            int64_t& tableBytes) {
  if (table.type != 3 && table.type != 4) return StructureVerdict::Broken;
  const int size = TiffTypeBytes(table.type);
  if (table.count == 0) return StructureVerdict::Broken;
  const int64_t bytes = int64_t(table.count) * size;
  // tableBytes runs on over all directories of the file, so the 16 MiB limit holds for their
  // tables together: 4,194,304 offsets of 4 bytes.
  tableBytes += bytes;
  if (tableBytes > kMostTiffTableBytes) return StructureVerdict::TooLarge;
  uint8_t piece[4096];
  for (int64_t done = 0; done < bytes;) {
    const size_t n = size_t(std::min<int64_t>(sizeof piece, bytes - done));
    if (table.at < 0) {
      std::memcpy(piece, table.inline_, n);
    } else if (!ReadAll(file, table.at + done, piece, n)) {
      return StructureVerdict::Broken;
    }
    // 4096 is a multiple of both sizes, 2 and 4, so no value is split between two pieces.
    for (size_t i = 0; i + size_t(size) <= n; i += size_t(size)) {
      const int64_t offset = size == 2 ? int64_t(order.U16(piece + i)) : int64_t(order.U32(piece + i));
      if (offset > fileBytes) return StructureVerdict::Broken;
    }
    done += int64_t(n);
  }
  return StructureVerdict::Fits;
}

int64_t RoundUp16(int64_t v) { return (v + 15) / 16 * 16; }

// Relies on the enumerators standing in order of severity, Fits lowest.
StructureVerdict Worse(StructureVerdict a, StructureVerdict b) { return uint8_t(a) > uint8_t(b) ? a : b; }

}  // namespace

// Past the end it returns 0, which ReadAll takes as failure; near the end it returns what is left:
// 3 bytes when 8 are asked at offset 7 of 10.
int64_t MemorySource::ReadAt(int64_t offset, uint8_t* to, size_t n) noexcept {
  if (offset < 0 || uint64_t(offset) >= size_) return 0;
  const size_t got = std::min(n, size_ - size_t(offset));
  std::memcpy(to, data_ + offset, got);
  return int64_t(got);
}

StructureVerdict WalkTiff(ReadSource& file, int64_t fileBytes) noexcept {
  uint8_t header[8];
  if (fileBytes < 8 || !ReadAll(file, 0, header, 8)) return StructureVerdict::Broken;
  TiffOrder order{header[0] == 'I'};
  if (!(header[0] == 'I' && header[1] == 'I') && !(header[0] == 'M' && header[1] == 'M'))
    return StructureVerdict::Broken;
  if (order.U16(header + 2) != 42) return StructureVerdict::Broken;  // BigTIFF (43) among them
  StructureVerdict verdict = StructureVerdict::Fits;
  int64_t tableBytes = 0;
  int64_t ifd = order.U32(header + 4);
  static thread_local uint8_t entries[2 + 12 * kMostTiffEntries + 4];
  for (int directories = 0; ifd != 0; ++directories) {
    if (directories == kMostTiffDirectories) return StructureVerdict::Broken;  // a loop, most likely
    uint8_t countBytes[2];
    if (ifd < 8 || ifd + 2 > fileBytes || !ReadAll(file, ifd, countBytes, 2)) return StructureVerdict::Broken;
    const uint32_t count = order.U16(countBytes);
    if (count == 0 || count > kMostTiffEntries) return StructureVerdict::Broken;
    const size_t tableSize = 2 + 12 * size_t(count) + 4;
    // The next directory's offset may be missing at the very end of a file.
    if (ifd + int64_t(tableSize) - 4 > fileBytes) return StructureVerdict::Broken;
    const bool hasNext = ifd + int64_t(tableSize) <= fileBytes;
    if (!ReadAll(file, ifd, entries, hasNext ? tableSize : tableSize - 4)) return StructureVerdict::Broken;
    Directory dir;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = entries + 2 + 12 * size_t(i);
      const uint32_t tag = order.U16(e), type = order.U16(e + 2), n = order.U32(e + 4);
      const int size = TiffTypeBytes(type);
      if (size == 0) {
        // A type the metadata reader may not know: the picture's own tags must not have one.
        if (PictureTag(tag)) return StructureVerdict::Broken;
        verdict = Worse(verdict, StructureVerdict::NoMetadata);
        continue;
      }
      const uint64_t bytes = uint64_t(n) * uint64_t(size);
      // Up to 4 bytes of values lie in the entry itself; beyond that the field holds a file
      // offset. Three 16-bit values take 6 bytes, so they lie elsewhere.
      const int64_t at = bytes > 4 ? int64_t(order.U32(e + 8)) : -1;
      if (bytes > 4 && (bytes > uint64_t(fileBytes) || at + int64_t(bytes) > fileBytes)) {
        if (PictureTag(tag)) return StructureVerdict::Broken;
        verdict = Worse(verdict, StructureVerdict::NoMetadata);
        continue;
      }
      switch (tag) {
        case 256: dir.width = Value(order, e); break;
        case 257: dir.height = Value(order, e); break;
        case 322: dir.tileWidth = Value(order, e); break;
        case 323: dir.tileLength = Value(order, e); break;
        case 273:
        case 324: {
          Table& t = tag == 273 ? dir.stripOffsets : dir.tileOffsets;
          t.present = true;
          t.type = type;
          t.count = n;
          t.at = at;
          std::memcpy(t.inline_, e + 8, 4);
          break;
        }
        default: break;
      }
    }
    if (dir.width <= 0 || dir.height <= 0) return StructureVerdict::Broken;
    const bool tiled = dir.tileWidth >= 0 || dir.tileLength >= 0 || dir.tileOffsets.present;
    if (tiled) {
      if (dir.tileWidth <= 0 || dir.tileLength <= 0 || !dir.tileOffsets.present) return StructureVerdict::Broken;
      if (dir.tileWidth > RoundUp16(dir.width) || dir.tileLength > RoundUp16(dir.height))
        return StructureVerdict::Broken;
      // A tile of the widest pixels the decoder holds whole.
      if (dir.tileWidth > kStagingBudgetBytes / 16 / dir.tileLength) return StructureVerdict::TooLarge;
    }
    const Table& offsets = tiled ? dir.tileOffsets : dir.stripOffsets;
    if (!offsets.present) return StructureVerdict::Broken;
    if (const StructureVerdict v = CheckTable(file, fileBytes, order, offsets, tableBytes); v != StructureVerdict::Fits)
      return v;
    ifd = hasNext ? int64_t(order.U32(entries + tableSize - 4)) : 0;
  }
  return verdict;
}

// --- PNG ---

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int64_t kMostPngChunks = int64_t(1) << 20;
constexpr uint32_t kMostExifBytes = 64u << 10;

bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

PngWalk WalkPng(ReadSource& file, int64_t fileBytes) noexcept {
  PngWalk walk;
  uint8_t signature[8];
  if (fileBytes < 8 || !ReadAll(file, 0, signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) return walk;
  // From here a file cut short still fits: a failed chunk read ends the loop and keeps what was
  // found so far.
  walk.verdict = StructureVerdict::Fits;
  bool exifSeen = false;
  int64_t at = 8;
  for (int64_t chunks = 0; at + 8 <= fileBytes; ++chunks) {
    if (chunks == kMostPngChunks) {
      walk.verdict = StructureVerdict::TooLarge;
      return walk;
    }
    uint8_t head[8];
    if (!ReadAll(file, at, head, 8)) break;
    const uint32_t length = Be32(head);
    const uint8_t* type = head + 4;
    if (length > 0x7FFFFFFFu) {
      walk.verdict = StructureVerdict::Broken;
      return walk;
    }
    // A chunk is 12 bytes plus its data: length, type and checksum take 4 each. end is clamped to
    // the file so that a cut never reaches past it.
    const int64_t end = std::min(at + 12 + int64_t(length), fileBytes);
    const bool oversized = ((Is(type, "zTXt") || Is(type, "iTXt")) && length > kMostPngTextBytes) ||
                           (Is(type, "iCCP") && length > kMostPngProfileBytes);
    if (oversized) {
      // cut has room for 16 ranges; the 17th oversized chunk refuses the file instead of being
      // written past the array.
      if (walk.cuts == kMostPngCuts) {
        walk.verdict = StructureVerdict::TooLarge;
        return walk;
      }
      walk.cut[walk.cuts++] = FileRange{at, end - at};
    } else if (Is(type, "tRNS")) {
      walk.transparency = true;
    } else if (Is(type, "eXIf") && !exifSeen) {
      // Set before the read, so the first eXIf chunk alone counts even when it cannot be read;
      // orientation then stays 1.
      exifSeen = true;
      static thread_local uint8_t exif[kMostExifBytes];
      const size_t n = size_t(std::min<int64_t>({int64_t(length), int64_t(kMostExifBytes), end - (at + 8)}));
      if (ReadAll(file, at + 8, exif, n)) walk.orientation = TiffExifOrientation(exif, n);
    } else if (Is(type, "IEND")) {
      break;
    }
    // Advanced by the declared length, not to end, so a chunk running past the file fails the loop
    // condition. A 13-byte chunk at 8 leads to 33.
    at = at + 12 + int64_t(length);
  }
  return walk;
}

// Slides the kept stretches down over the cuts. With size 100 and one cut of 20 at 40, bytes 0 to
// 39 stay, 60 to 99 move to 40, and the result is 80.
size_t CutChunks(uint8_t* bytes, size_t size, const PngWalk& walk) noexcept {
  size_t to = 0, from = 0;
  for (int i = 0; i < walk.cuts; ++i) {
    const FileRange& r = walk.cut[i];
    // A range out of order or starting past size ends the cutting; the rest is then kept whole.
    if (r.at < int64_t(from) || uint64_t(r.at) > size) break;
    const size_t keep = size_t(r.at) - from;
    std::memmove(bytes + to, bytes + from, keep);
    to += keep;
    from = std::min(size, size_t(r.at + r.size));
  }
  std::memmove(bytes + to, bytes + from, size - from);
  return to + (size - from);
}

// --- GIF ---

bool GifFirstFrameTransparent(const uint8_t* d, size_t n) noexcept {
  if (!d || n < 13 || std::memcmp(d, "GIF", 3) != 0) return false;
  size_t at = 13;
  // A global colour table follows the first 13 bytes when the top bit is set: size bits of 7 give
  // 3 << 8, 768 bytes, so the blocks start at 781.
  if (d[10] & 0x80) at += size_t(3) << ((d[10] & 7) + 1);
  bool transparent = false;
  while (at < n) {
    const uint8_t block = d[at];
    if (block == 0x2C) return transparent;  // the first picture, under the last control block
    // Only extensions may come before the first picture; the trailer or an unknown byte gives
    // false.
    if (block != 0x21 || at + 2 > n) return false;
    const uint8_t label = d[at + 1];
    at += 2;
    // at is on the sub-block's length byte, so the flags follow it; a later control block
    // overrides an earlier one.
    if (label == 0xF9 && at + 2 <= n && d[at] >= 1) transparent = (d[at + 1] & 1) != 0;
    while (at < n && d[at] != 0) at += size_t(d[at]) + 1;  // its sub-blocks
    ++at;
  }
  return false;
}

}  // namespace sorvane
