#include "pictures/picture_source_win.h"

#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/plane_scale.h"
#include "pictures/decoder_scaling_win.h"
#include "pictures/exif_orientation.h"
#include "pictures/jpeg_segments.h"
#include "pictures/picture_header.h"
#include "pictures/staging_budget.h"
#include "platform/file_read_win.h"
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

}  // namespace

struct PictureSource::State {
  Orientation orientation = 1;
  int storedWidth = 0, storedHeight = 0;

  // Every kind but JPEG (and a JPEG the imaging component refuses): drawn whole
  // by the system's picture loader when opened.
  DibSection whole;

  // A JPEG: the imaging component's frame, decoded band by band when drawn.
  WicFrame wic;
  int decoderBytesPerPixel = 4;

  const std::atomic<bool>* stop = nullptr;

  bool Jpeg() const { return bool(wic); }
  bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }

  // Stored pixels of rect (inside the stored picture) into plane, of rect's size.
  bool ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept;
  // The whole stored picture scaled into plane.
  bool ScaleStored(const PixelPlane& plane) noexcept;
};

bool PictureSource::State::ReadStored(const PixelRect& rect, const PixelPlane& plane) noexcept {
  if (!Jpeg()) {
    GdiFlush();
    const PixelPlane& src = whole.plane();
    for (int y = 0; y < rect.Height(); ++y)
      std::memcpy(plane.Row(y), src.At(rect.left, rect.top + y), size_t(rect.Width()) * 4);
    return true;
  }
  const ComRef<IWICFormatConverter> converter = wic.Converted();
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

bool PictureSource::State::ScaleStored(const PixelPlane& plane) noexcept {
  if (!Jpeg()) {
    GdiFlush();
    try {
      ScalePlane(whole.plane(), plane);
    } catch (...) {
      return false;  // the scaler's rows could not be had
    }
    return true;
  }
  // Where the decoder can shrink while decoding (Wine's cannot), it does.
  if (ScaleThroughDecoder(wic.frame.get(), storedWidth, storedHeight, plane, stop)) return true;
  if (Stopped()) return false;
  const ComRef<IWICFormatConverter> converter = wic.Converted();
  if (!converter) return false;
  try {
    const int bandRows = BandRows(storedWidth, storedHeight);
    OwnedPlane band;
    if (!band.Make(storedWidth, bandRows)) return false;
    PlaneScaler scaler(storedWidth, storedHeight, plane);
    for (int y = 0; y < storedHeight; y += bandRows) {
      if (Stopped()) return false;
      const int rows = std::min(bandRows, storedHeight - y);
      const WICRect part{0, y, storedWidth, rows};
      const UINT stride = UINT(band.plane().stride);
      if (FAILED(converter->CopyPixels(&part, stride, stride * UINT(rows), band.data()))) return false;
      scaler.AddRows(PixelPlane{band.data(), storedWidth, rows, band.plane().stride});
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
    if (IsJpeg(bytes)) {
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

      ComRef<IStream> stream;
      if (SUCCEEDED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL,
                                           FALSE, nullptr, stream.put())))
        state->wic = WicFrame::Open(stream.get());
      if (state->wic && int64_t(state->wic.width) == claimed->width && int64_t(state->wic.height) == claimed->height) {
        state->storedWidth = int(state->wic.width);
        state->storedHeight = int(state->wic.height);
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
  if (!state_ || !dst.bits || dst.width <= 0 || dst.height <= 0) return false;
  State& s = *state_;
  if (s.Jpeg() && !WithinStagingBudget(JpegStagingBytes(s.storedWidth, s.storedHeight, s.decoderBytesPerPixel,
                                                        dst.width)))
    return false;
  if (s.orientation == 1) return s.ScaleStored(dst);
  // Scaling then turning gives what turning then scaling would: both axes are
  // resampled independently and symmetrically.
  const bool swap = SwapsSides(s.orientation);
  OwnedPlane stored;
  if (!stored.Make(swap ? dst.height : dst.width, swap ? dst.width : dst.height)) return false;
  return s.ScaleStored(stored.plane()) && TurnUpright(s.orientation, stored.plane(), dst);
}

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
  if (s.Jpeg() && !WithinStagingBudget(JpegStagingBytes(s.storedWidth, s.storedHeight, s.decoderBytesPerPixel, 0) +
                                       turned))
    return false;
  if (s.orientation == 1) return s.ReadStored(stored, dst);
  OwnedPlane part;
  if (!part.Make(stored.Width(), stored.Height())) return false;
  return s.ReadStored(stored, part.plane()) && TurnUpright(s.orientation, part.plane(), dst);
}

}  // namespace sorvane
