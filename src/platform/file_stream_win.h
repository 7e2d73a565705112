#pragma once
// A read-only IStream on a file that reads it a window at a time. The system's
// stream on a file reads exactly what each call asks, and a decoder asks a
// kilobyte at a time: a syscall per kilobyte of a photo. FileReader::Stream
// gives the same over a file already opened, serving the bytes it has read.
#include <windows.h>
#include <objidl.h>

#include "platform/handles_win.h"

namespace sorvane {

// Opened for reading and shared with every other reader, writer and deleter;
// empty when the file cannot be opened or memory is short.
ComRef<IStream> OpenFileStream(const wchar_t* path) noexcept;

}  // namespace sorvane
