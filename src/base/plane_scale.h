#pragma once
// Resampling a whole pixel plane into another of any size: along an axis that
// shrinks (or keeps its size), each destination pixel is the exact area-weighted
// mean of the source pixels it covers, fractions of pixels included, rounded to
// nearest (halves up); along an axis that grows, a bilinear blend of the two
// nearest source pixels, centres aligned and the edges held.
//
// All arithmetic is integer: one picture of one colour stays exactly that colour,
// and shrinking by a whole ratio gives exactly the rounded block means. The
// fourth byte of every destination pixel is written as 0 (pictures carry none).
#include <cstdint>
#include <memory>

#include "base/pixel_plane.h"

namespace sorvane {

// The row kernels behind the scaler. All give the same bytes; tests and
// benchmarks pick one explicitly, everything else takes BestScaleKernel().
enum class ScaleKernel { Scalar, Sse2, Ssse3, Avx2 };

bool ScaleKernelSupported(ScaleKernel kernel);
ScaleKernel BestScaleKernel();
const char* ScaleKernelName(ScaleKernel kernel);

// Feeds the source top to bottom in bands of rows; each destination row is written once complete.
// Holds a few rows of the destination's width and the weight tables, never the source.
class PlaneScaler {
 public:
  // May throw std::bad_alloc. dst must stay valid while rows are added.
  PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst);
  // The same with a given kernel; an unsupported one falls back to Scalar.
  PlaneScaler(int sourceWidth, int sourceHeight, const PixelPlane& dst, ScaleKernel kernel);
  ~PlaneScaler();
  PlaneScaler(const PlaneScaler&) = delete;
  PlaneScaler& operator=(const PlaneScaler&) = delete;
  // The next rows.height rows of the source (rows.width == sourceWidth); extra rows past the end are ignored.
  // A band of another width, or without pixels, is ignored.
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
