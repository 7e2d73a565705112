#pragma once
// Resampling a whole pixel plane into another of any size: along an axis that
// shrinks (or keeps its size), each destination pixel is the exact area-weighted
// mean of the source pixels it covers, fractions of pixels included, rounded to
// nearest (halves up); along an axis that grows, a bilinear blend of the two
// nearest source pixels, centres aligned and the edges held.
//
// All arithmetic is integer: one picture of one colour stays exactly that colour,
// and shrinking by a whole ratio gives exactly the rounded block means. The
// fourth byte of every destination pixel is written as 0 (pictures carry none),
// unless it is asked to be scaled like the colours (an alpha channel).
//
// A scaler may write only a window of the scaled picture: the bytes are those of
// scaling whole and cutting the window out, while the rows and columns outside
// it are never computed.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/pixel_plane.h"

namespace sorvane {

// The row kernels behind the scaler. All give the same bytes; tests and
// benchmarks pick one explicitly, everything else takes BestScaleKernel().
enum class ScaleKernel { Scalar, Sse2, Ssse3, Avx2 };

bool ScaleKernelSupported(ScaleKernel kernel);
ScaleKernel BestScaleKernel();
const char* ScaleKernelName(ScaleKernel kernel);

enum class FourthByte { Zero, Scaled };

// Feeds the source top to bottom in bands of rows; each destination row is written once complete.
// Holds a few rows of the destination's width and the weight tables, never the source.
class PlaneScaler {
 public:
  // May throw std::bad_alloc. dst must stay valid while rows are added.
  PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst);
  // The same with a given kernel; an unsupported one falls back to Scalar.
  PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst, ScaleKernel kernel);
  // The source scaled to scaledWidth x scaledHeight, of which only `window`
  // (inside it) is written, into dst of the window's size. A window that is
  // empty, reaches outside or does not match dst writes nothing.
  PlaneScaler(int sourceWidth, int sourceHeight, int scaledWidth, int scaledHeight, const PixelRect& window,
              const PixelPlane& dst, ScaleKernel kernel, FourthByte fourth = FourthByte::Zero);
  // The same, but each finished row of the window is handed to sink (its row in
  // the window, top to bottom, and its pixels, which last until sink returns)
  // instead of being written to a plane of the window's size.
  using RowSink = std::function<void(int row, const PixelPlane& pixels)>;
  PlaneScaler(int sourceWidth, int sourceHeight, int scaledWidth, int scaledHeight, const PixelRect& window,
              RowSink sink, ScaleKernel kernel, FourthByte fourth = FourthByte::Zero);
  ~PlaneScaler();
  PlaneScaler(const PlaneScaler&) = delete;
  PlaneScaler& operator=(const PlaneScaler&) = delete;

  // The source rows and columns the window draws from, [first, end).
  struct Span {
    int first = 0, end = 0;
    int Size() const { return end - first; }
  };
  Span SourceRows() const;
  Span SourceColumns() const;
  // The rows above SourceRows() taken as given, unread.
  void SkipUnneededRows();

  // The next rows.height rows of the source: whole rows (rows.width ==
  // sourceWidth) or only their SourceColumns() (rows.width is that many, the
  // first column at rows.bits). Rows the window does not need cost only their
  // count; extra rows past the end are ignored. A band of another width, or
  // without pixels, is ignored.
  void AddRows(const PixelPlane& rows);
  // Every destination row written. An empty source or destination has nothing to
  // write and is done from the start.
  bool Done() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Scales all of src into all of dst: one band of everything. Either plane empty:
// nothing is written.
void ScalePlane(const PixelPlane& src, const PixelPlane& dst);
void ScalePlaneWith(ScaleKernel kernel, const PixelPlane& src, const PixelPlane& dst);

}  // namespace sorvane
