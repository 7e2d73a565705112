#include "pictures/picture_source_win.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/alpha_composite.h"
#include "base/pixel_widen.h"
#include "base/plane_scale.h"
#include "pictures/decoder_scaling_win.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_segments.h"
#include "pictures/picture_header.h"
#include "pictures/picture_kinds.h"
#include "pictures/staging_budget.h"
#include "platform/file_read_win.h"
#include "platform/file_stream_win.h"
#include "platform/handles_win.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

// Enough for the frame header behind the usual Exif, colour profile and maker blocks.
constexpr int64_t kHeadBytes = int64_t(1) << 20;
// Where a frame header may still be found behind unusually large blocks.
constexpr int64_t kLongHeadBytes = int64_t(16) << 20;

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

bool IsJpeg(const std::string& head) { return StartsAsJpeg(Data(head), head.size()); }

PictureKind KindOf(const std::wstring& path) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return KindOfPath(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
}

}  // namespace

struct PictureSource::State {
  Orientation orientation = 1;
  int storedWidth = 0, storedHeight = 0;

  // Every kind but JPEG (and a JPEG the imaging component refuses): drawn whole
  // by the system's picture loader when opened.
  DibSection whole;

  // A JPEG, and every picture of the imaging component's kind: the
  // component's frame, decoded band by band when drawn.
  WicFrame wic;
  int decoderBytesPerPixel = 4;

  // The imaging component's kind: read in this format, laid over what lies
  // beneath by its alpha where it has one (premultiplied or straight).
  bool imaging = false;
  GUID format = kWicPixelFormat32bppBGR;
  bool alpha = false;
  bool premultiplied = false;

  // A JPEG decoded to three bytes a pixel: read so and widened here, past the
  // component's converter, when it is scaled.
  bool threeBytes = false;

  const std::atomic<bool>* stop = nullptr;

  bool Jpeg() const { return bool(wic); }
  ComRef<IWICBitmapSource> Pixels() const {
    if (imaging) return wic.ConvertedToSrgb(format);
    ComRef<IWICBitmapSource> out;
    if (const ComRef<IWICFormatConverter> converter = wic.Converted())
      converter->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(out.put()));
    return out;
  }
  int64_t StagingBytes(int64_t destWidth, int64_t destHeight) const {
    return imaging ? ImagingStagingBytes(storedWidth, storedHeight, decoderBytesPerPixel, destWidth, destHeight, alpha)
                   : JpegStagingBytes(storedWidth, storedHeight, decoderBytesPerPixel, destWidth);
  }
  bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }

  // Stored pixels of rect (inside the stored picture) into plane, of rect's size.
  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept;
  // The part `window` of the stored picture scaled to width x height into plane (the window's
  // size); with alpha, premultiplied and the alpha in the fourth byte, or with `over` laid over
  // what plane holds by it, row by row.
  bool ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                   bool over = false) noexcept;
};

bool PictureSource::State::ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept {
  if (!Jpeg()) {
    GdiFlush();
    const PixelPlane& src = whole.plane();
    for (int y = 0; y < rect.Height(); ++y)
      std::memcpy(plane.Row(y), src.At(rect.left, rect.top + y), size_t(rect.Width()) * 4);
    return true;
  }
  const ComRef<IWICBitmapSource> converter = Pixels();
  if (!converter) return false;
  const int bandRows = BandRows(rect.Width(), rect.Height());
  for (int y = 0; y < rect.Height(); y += bandRows) {
    if (Stopped()) return false;
    const int rows = std::min(bandRows, rect.Height() - y);
    const WICRect part{rect.left, rect.top + y, rect.Width(), rows};
    const UINT stride = UINT(plane.stride);
    const UINT size = stride * UINT(rows - 1) + UINT(rect.Width()) * 4;
    if (FAILED(converter->CopyPixels(&part, stride, size, plane.Row(y)))) return false;
  }
  return true;
}

bool PictureSource::State::ScaleStored(int width, int height, const PixelRect& window, const PixelPlane& plane,
                                       bool over) noexcept {
  if (!Jpeg()) {
    GdiFlush();
    try {
      PlaneScaler scaler(storedWidth, storedHeight, width, height, window, plane, BestScaleKernel());
      scaler.AddRows(whole.plane());
      return scaler.Done();
    } catch (...) {
      return false;  // the scaler's rows could not be had
    }
  }
  // Where the decoder can shrink while decoding (Wine's cannot), it does.
  if (!imaging && ScaleThroughDecoder(wic.frame.get(), storedWidth, storedHeight, width, height, window, plane, stop))
    return true;
  if (Stopped()) return false;
  const bool widen = !imaging && threeBytes;
  ComRef<IWICBitmapSource> converter;
  if (widen)
    wic.frame->QueryInterface(__uuidof(IWICBitmapSource), reinterpret_cast<void**>(converter.put()));
  else
    converter = Pixels();
  if (!converter) return false;
  try {
    // With alpha: colours scaled premultiplied (no fringes of the colour
    // under transparent pixels), the alpha scaled alike beside them.
    const FourthByte fourth = alpha ? FourthByte::Scaled : FourthByte::Zero;
    auto lay = [&plane](int y, const PixelPlane& row) {
      CompositeOver(PixelPlane{plane.Row(y), plane.width, 1, plane.stride}, row, true);
    };
    PlaneScaler scaler = over ? PlaneScaler(storedWidth, storedHeight, width, height, window, lay, BestScaleKernel(),
                                            fourth)
                              : PlaneScaler(storedWidth, storedHeight, width, height, window, plane,
                                            BestScaleKernel(), fourth);
    // Only the rows and columns the window draws from are read.
    const PlaneScaler::Span rows = scaler.SourceRows(), columns = scaler.SourceColumns();
    const int bandRows = BandRows(columns.Size(), rows.Size());
    OwnedPlane band;
    if (!band.Make(columns.Size(), bandRows)) return false;
    const UINT stride = UINT(band.plane().stride);
    scaler.SkipUnneededRows();
    for (int y = rows.first; y < rows.end; y += bandRows) {
      if (Stopped()) return false;
      const int count = std::min(bandRows, rows.end - y);
      const WICRect part{columns.first, y, columns.Size(), count};
      if (widen) {
        // Each row's three-byte pixels in the last three quarters of its four-byte row.
        const UINT width = UINT(columns.Size());
        if (FAILED(converter->CopyPixels(&part, stride, stride * UINT(count - 1) + width * 3, band.data() + width)))
          return false;
        for (int r = 0; r < count; ++r) WidenBgrRowInPlace(band.data() + size_t(stride) * size_t(r), int(width));
      } else if (FAILED(converter->CopyPixels(&part, stride, stride * UINT(count), band.data()))) {
        return false;
      }
      const PixelPlane rowsRead{band.data(), columns.Size(), count, band.plane().stride};
      if (alpha && !premultiplied) PremultiplyPlane(rowsRead);
      scaler.AddRows(rowsRead);
    }
    return scaler.Done();
  } catch (...) {
    return false;
  }
}

PictureSource::PictureSource() noexcept = default;
PictureSource::~PictureSource() = default;
PictureSource::PictureSource(PictureSource&& other) noexcept
    : state_(std::move(other.state_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      error_(std::exchange(other.error_, PictureError::None)) {}
PictureSource& PictureSource::operator=(PictureSource&& other) noexcept {
  if (this != &other) {
    state_ = std::move(other.state_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    error_ = std::exchange(other.error_, PictureError::None);
  }
  return *this;
}

PictureSource PictureSource::Open(const std::wstring& path) noexcept {
  PictureSource source;
  source.error_ = PictureError::NotAPicture;
  try {
    auto state = std::make_unique<State>();
    // Read once: the head to sniff, then as much more as the decoder needs.
    FileReader file;
    std::string bytes;
    if (file.Open(path.c_str()) != FileRead::Ok || file.size() > kMaxPictureFileBytes ||
        file.ReadTo(kHeadBytes, bytes) != FileRead::Ok) {
      source.error_ = PictureError::Unreadable;
      return source;
    }
    if (bytes.empty()) return source;

    bool released = false;
    if (KindOf(path) == PictureKind::Imaging) {
      // Refused before decoding where the header tells: some decoders (Wine's
      // PNG decoder) decode the whole picture as soon as they are opened.
      if (const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size()); claimed) {
        if (claimed->width == 0 || claimed->height == 0) return source;
        const int perPixel = claimed->decodedBytesPerPixel > 0 ? claimed->decodedBytesPerPixel : 4;
        if (!WithinStagingBudget(ImagingStagingBytes(claimed->width, claimed->height, perPixel, 0, 0, false))) {
          source.error_ = PictureError::TooLarge;
          return source;
        }
      }
      std::string().swap(bytes);
      file.Close();
      const ComRef<IStream> stream = OpenFileStream(path.c_str());
      if (stream) state->wic = WicFrame::Open(stream.get());
      if (!state->wic || state->wic.width == 0 || state->wic.height == 0) return source;
      const WicFrame::Format native = state->wic.NativeFormat();
      state->imaging = true;
      state->alpha = native.alpha;
      state->premultiplied = native.alpha && native.premultiplied;
      state->format = !native.alpha       ? kWicPixelFormat32bppBGR
                      : native.premultiplied ? kWicPixelFormat32bppPBGRA
                                             : kWicPixelFormat32bppBGRA;
      state->decoderBytesPerPixel = native.bytesPerPixel;
      state->storedWidth = int(std::min<UINT>(state->wic.width, INT32_MAX / 8));
      state->storedHeight = int(std::min<UINT>(state->wic.height, INT32_MAX / 8));
      if (!WithinStagingBudget(ImagingStagingBytes(state->wic.width, state->wic.height, native.bytesPerPixel, 0, 0,
                                                   false))) {
        source.error_ = PictureError::TooLarge;
        return source;
      }
      const int turn = state->wic.ExifOrientation();
      state->orientation = turn >= 1 && turn <= 8 ? turn : 1;
    } else if (IsJpeg(bytes)) {
      auto claimed = ClaimedPictureSize(Data(bytes), bytes.size());
      if (!claimed && file.size() > int64_t(bytes.size())) {
        if (file.ReadTo(kLongHeadBytes, bytes) != FileRead::Ok) {
          source.error_ = PictureError::Unreadable;
          return source;
        }
        claimed = ClaimedPictureSize(Data(bytes), bytes.size());
      }
      if (!claimed || claimed->width == 0 || claimed->height == 0) return source;
      state->orientation = JpegExifOrientation(Data(bytes), bytes.size());
      // Refuse before decoding: some decoders take the whole picture at once.
      const ClaimedJpegFrame coding = ClaimedJpegFrameOf(Data(bytes), bytes.size()).value_or(ClaimedJpegFrame{});
      state->decoderBytesPerPixel =
          JpegDecoderBytesPerPixel(coding.components, coding.progressive, coding.sampleBlocks, coding.mcuBlocks);
      if (!WithinStagingBudget(JpegStagingBytes(claimed->width, claimed->height, state->decoderBytesPerPixel, 0))) {
        source.error_ = PictureError::TooLarge;
        return source;
      }
      std::string().swap(bytes);  // the decoder reads the file itself, as it needs it
      file.Close();
      released = true;

      if (const ComRef<IStream> stream = OpenFileStream(path.c_str())) state->wic = WicFrame::Open(stream.get());
      if (state->wic && int64_t(state->wic.width) == claimed->width && int64_t(state->wic.height) == claimed->height) {
        state->storedWidth = int(state->wic.width);
        state->storedHeight = int(state->wic.height);
        GUID native{};
        state->threeBytes = SUCCEEDED(state->wic.frame->GetPixelFormat(&native)) &&
                            IsEqualGUID(native, kWicPixelFormat24bppBGR);
      } else {
        state->wic = WicFrame();
      }
    }

    if (!state->Jpeg()) {
      // The whole-picture decoders, as for every other kind; for a JPEG the
      // imaging component refused, the older loader may still read it.
      if (const auto claimed = ClaimedPictureSize(Data(bytes), bytes.size()); claimed) {
        if (WholeDecodeVerdict(claimed->width, claimed->height, file.size()) == WholeDecodeSize::TooLarge) {
          source.error_ = PictureError::TooLarge;  // before the rest is read
          return source;
        }
      }
      // A JPEG's head was let go for the imaging component: read from the start again.
      if ((released && file.Open(path.c_str()) != FileRead::Ok) || file.size() > kMaxPictureFileBytes ||
          file.ReadTo(kMaxPictureFileBytes, bytes) != FileRead::Ok) {
        source.error_ = PictureError::Unreadable;
        return source;
      }
      file.Close();
      PictureImage image = DecodePictureBytes(std::move(bytes));
      if (!image.image) {
        source.error_ = image.error == PictureError::None ? PictureError::NotAPicture : image.error;
        return source;
      }
      state->storedWidth = image.image.width();
      state->storedHeight = image.image.height();
      state->whole = std::move(image.image);
    }
    const bool swap = SwapsSides(state->orientation);
    source.width_ = swap ? state->storedHeight : state->storedWidth;
    source.height_ = swap ? state->storedWidth : state->storedHeight;
    source.state_ = std::move(state);
    source.error_ = PictureError::None;
  } catch (...) {
    source.error_ = PictureError::NoMemory;
  }
  return source;
}

bool PictureSource::DrawScaled(const PixelPlane& dst) noexcept {
  return DrawScaledPart(dst.width, dst.height, PixelRect{0, 0, dst.width, dst.height}, dst);
}

bool PictureSource::DrawScaledPart(int width, int height, const PixelRect& part, const PixelPlane& dst) noexcept {
  if (!state_ || !dst.bits || part.Empty() || part.left < 0 || part.top < 0 || part.right > width ||
      part.bottom > height || dst.width != part.Width() || dst.height != part.Height())
    return false;
  State& s = *state_;
  if (s.Jpeg() && !WithinStagingBudget(s.StagingBytes(dst.width, dst.height))) return false;
  // Scaling then turning gives what turning then scaling would: both axes are
  // resampled independently and symmetrically.
  auto draw = [&](const PixelPlane& into) {
    if (s.orientation == 1) return s.ScaleStored(width, height, part, into);
    const bool swap = SwapsSides(s.orientation);
    const int storedWidth = swap ? height : width, storedHeight = swap ? width : height;
    const PixelRect stored = StoredRectOf(s.orientation, storedWidth, storedHeight, part);
    OwnedPlane turned;
    return turned.Make(stored.Width(), stored.Height()) &&
           s.ScaleStored(storedWidth, storedHeight, stored, turned.plane()) &&
           TurnUpright(s.orientation, turned.plane(), into);
  };
  if (!s.alpha) return draw(dst);
  // Drawn premultiplied with its alpha and laid over dst: upright, row by row
  // as the rows are finished.
  if (s.orientation == 1) return s.ScaleStored(width, height, part, dst, true);
  OwnedPlane over;
  if (!over.Make(dst.width, dst.height) || !draw(over.plane())) return false;
  CompositeOver(dst, over.plane(), true);
  return true;
}

bool PictureSource::HasAlpha() const noexcept { return state_ && state_->alpha; }

void PictureSource::StopWhen(const std::atomic<bool>* stop) noexcept {
  if (state_) state_->stop = stop;
}

bool PictureSource::DrawRegion(const PixelRect& region, const PixelPlane& dst) noexcept {
  if (!state_ || !dst.bits || region.Empty() || region.left < 0 || region.top < 0 || region.right > width_ ||
      region.bottom > height_ || dst.width != region.Width() || dst.height != region.Height())
    return false;
  State& s = *state_;
  const PixelRect stored = StoredRectOf(s.orientation, s.storedWidth, s.storedHeight, region);
  const int64_t turned = s.orientation == 1 ? 0 : int64_t(stored.Width()) * stored.Height() * 4;
  if (s.Jpeg() && !WithinStagingBudget(s.StagingBytes(s.alpha ? dst.width : 0, s.alpha ? dst.height : 0) + turned))
    return false;
  if (s.alpha) {
    OwnedPlane over;
    if (!over.Make(dst.width, dst.height)) return false;
    if (s.orientation == 1) {
      if (!s.ReadStored(stored, over.plane())) return false;
    } else {
      OwnedPlane part;
      if (!part.Make(stored.Width(), stored.Height()) || !s.ReadStored(stored, part.plane()) ||
          !TurnUpright(s.orientation, part.plane(), over.plane()))
        return false;
    }
    CompositeOver(dst, over.plane(), s.premultiplied);
    return true;
  }
  if (s.orientation == 1) return s.ReadStored(stored, dst);
  OwnedPlane part;
  if (!part.Make(stored.Width(), stored.Height())) return false;
  return s.ReadStored(stored, part.plane()) && TurnUpright(s.orientation, part.plane(), dst);
}

}  // namespace sorvane
