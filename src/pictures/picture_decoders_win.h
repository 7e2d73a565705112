#pragma once
// The decoder table: which decoder takes a picture file, chosen by the file's
// content (its first bytes, ContentOf), never by its name. Each entry opens the
// file's picture as a DecoderSource or says why not; an entry that refuses the
// bytes hands them on to the next entry that takes their content. Adding a
// decoder is one entry in picture_decoders_win.cpp and its own adapter file.
#include <memory>

#include "pictures/decoder_source_win.h"
#include "pictures/picture_content.h"
#include "pictures/picture_loader_win.h"
#include "platform/file_read_win.h"

namespace sorvane {

struct DecoderOpened {
  std::unique_ptr<DecoderSource> source;
  PictureError error = PictureError::NotAPicture;  // without a source
  bool refused = false;  // the decoder does not read these bytes; the next one may
};

inline DecoderOpened DecoderFailed(PictureError error) { return DecoderOpened{nullptr, error, false}; }
inline DecoderOpened DecoderRefused() { return DecoderOpened{nullptr, PictureError::NotAPicture, true}; }
// A failed read of the file, as the picture's error.
PictureError ReadError(FileRead read);

// An entry's way in: the file opened and its head (at least its first
// kFirstHeadBytes, or all of it) read; the entry reads on as it needs, through
// the file's stream or whole, never the same bytes twice.
using DecoderOpen = DecoderOpened (*)(FileReader& file, PictureContent content);

struct DecoderEntry {
  ContentSet takes;
  const char* name;
  DecoderOpen open;
};

// The picture of a file opened and read as above, through the table.
DecoderOpened OpenThroughDecoderTable(FileReader& file);

// The entries that take content, first to last (what OpenThroughDecoderTable
// tries), into names; returns how many.
int DecodersFor(PictureContent content, const char** names, int most);

}  // namespace sorvane
