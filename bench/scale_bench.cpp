// Fitting a picture: the project's scaler against three imaging libraries and the
// nearest-neighbour copy, single thread, on a detailed photo-like source. Quality
// is the PSNR of the colour channels against the area mean (bilinear where the
// picture grows) computed in doubles and not rounded, so that rounding it exactly
// scores highest (about 59 dB). Contenders take turns within each round, so
// every ratio is measured side by side.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#ifdef SORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef SORVANE_HAVE_PIXMAN
#include <pixman.h>
#endif
#ifdef SORVANE_HAVE_LIBYUV
#include <libyuv/scale_argb.h>
#endif

#include "base/plane_scale.h"

using namespace sorvane;

namespace {

// Pixels lie tightly packed, four bytes each, with blue first and no padding between rows, so a
// row starts at 4 * width * y. Plane() is a view into bytes, not a copy, and must not outlive the
// Image.
struct Image {
  int width, height;
  std::vector<uint8_t> bytes;
  Image(int w, int h) : width(w), height(h), bytes(size_t(4) * w * h) {}
  PixelPlane Plane() { return PixelPlane{bytes.data(), width, height, ptrdiff_t(4) * width}; }
  int Stride() const { return 4 * width; }
};

// A scene with what photos have: smooth sky-like gradients, fine repeating
// texture (fabric, leaves) whose frequency rises across the picture, hard edges,
// and sensor noise.
Image PhotoLike(int w, int h) {
  Image im(w, h);
  uint32_t seed = 2024;
  // Indexed by x, by y and by x + y. The largest index is w + h - 2, so w + h entries are enough.
  std::vector<float> wave(size_t(w) + h);
  // The phase grows with the square of i, so the local frequency rises linearly, by 6e-5 * i
  // radians per pixel: at i = 6000 that is 0.36, a period of about 17 pixels.
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = float(std::sin(double(i) * i * 3e-5));
  for (int y = 0; y < h; ++y) {
    uint8_t* row = im.bytes.data() + size_t(4) * w * y;
    for (int x = 0; x < w; ++x) {
      // Unsigned wraparound is part of the generator, and the fixed seed gives the same picture on
      // every run. The top four bits, 0 to 15, become noise from -8 to 7.
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const float zone = wave[size_t(x)] * wave[size_t(y)];
      // The parity of the two cell numbers makes a checkerboard of 97 x 61 pixel cells, the source
      // of the hard edges.
      const bool edge = ((x / 97) ^ (y / 61)) & 1;
      const int sky = 60 + 120 * y / h;
      int b = sky + int(60 * zone) + (edge ? 30 : -30) + noise;
      int g = 90 + 100 * x / w + int(50 * wave[size_t(x + y)]) + noise;
      int r = (edge ? 200 : 40) + int(40 * zone) + ((x * 7 + y * 13) % 23) + noise;
      // The terms can add up beyond a byte: blue reaches about 276 and red falls to -8, so without
      // the clamp they would wrap to the opposite extreme.
      row[4 * x] = uint8_t(std::clamp(b, 0, 255));
      row[4 * x + 1] = uint8_t(std::clamp(g, 0, 255));
      row[4 * x + 2] = uint8_t(std::clamp(r, 0, 255));
      row[4 * x + 3] = 255;
    }
  }
  return im;
}

// Per destination pixel of one axis: first source pixel and weights.
struct Taps {
  // Both vectors run in step by destination pixel. weights[i][k] belongs to source pixel first[i]
  // + k, and the weights of one pixel add up to 1.
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
};

// Each axis chooses its own method: overlap with source pixels when shrinking or equal, linear
// interpolation when growing. From 6000 to 1620 the scale is 3.704, so pixel 0 covers 0 to 3.704:
// source pixels 0 to 2 weigh 0.27 each and pixel 3 weighs 0.19.
Taps AxisTaps(int source, int dest) {
  Taps t;
  const double scale = double(source) / dest;
  for (int i = 0; i < dest; ++i) {
    std::vector<double> w;
    int first;
    if (dest <= source) {
      const double lo = i * scale, hi = (i + 1) * scale;
      first = int(std::floor(lo));
      // ceil(hi) - 1 leaves out a pixel that merely starts where the span ends. The min keeps the
      // last span inside the source should hi round to slightly above it.
      const int last = std::min(source - 1, int(std::ceil(hi)) - 1);
      for (int j = first; j <= last; ++j) w.push_back((std::min(hi, double(j + 1)) - std::max(lo, double(j))) / scale);
    } else {
      // Pixel centres are aligned, hence the two halves. From 640 to 1440, pixel 1 lands at 1.5 *
      // 0.444 - 0.5 = 0.167 and weighs its neighbours 0.833 and 0.167. Pixel 0 would land at
      // -0.278 and is clamped to the edge.
      const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(source - 1));
      first = std::min(int(at), source - 1);
      const double f = at - first;
      w.push_back(1 - f);
      // At the last source pixel the clamp has made f zero, so leaving out the missing neighbour
      // loses no weight.
      if (first + 1 < source) w.push_back(f);
    }
    t.first.push_back(first);
    t.weights.push_back(w);
  }
  return t;
}

// The area mean in doubles, unrounded, three channels per pixel.
std::vector<double> Reference(Image& src, int dw, int dh) {
  // The filter is separable: rows are first resampled to the new width at full source height, then
  // columns to the new height. Nothing is rounded in between. The intermediate is large, about 207
  // MB for 8000x6000 to 1440 wide.
  const Taps cols = AxisTaps(src.width, dw), rows = AxisTaps(src.height, dh);
  std::vector<double> across(size_t(3) * dw * src.height), out(size_t(3) * dw * dh, 0.0);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (size_t k = 0; k < cols.weights[size_t(x)].size(); ++k)
          s += cols.weights[size_t(x)][k] * src.Plane().At(cols.first[size_t(x)] + int(k), y)[c];
        across[(size_t(y) * dw + x) * 3 + c] = s;
      }
  for (int y = 0; y < dh; ++y)
    for (size_t k = 0; k < rows.weights[size_t(y)].size(); ++k) {
      const double w = rows.weights[size_t(y)][k];
      // Adds whole weighted rows rather than walking down columns, so memory is read in order.
      // This relies on out starting at zero.
      const double* from = &across[size_t(rows.first[size_t(y)] + int(k)) * dw * 3];
      double* to = &out[size_t(y) * dw * 3];
      for (int i = 0; i < 3 * dw; ++i) to[i] += w * from[i];
    }
  return out;
}

// One mean square error over the three colour channels together; the fourth byte is ignored.
// Errors of pure rounding, spread evenly within half a step, average 1/12, which gives the 59 dB
// ceiling.
double Psnr(const std::vector<double>& ref, Image& got) {
  double sq = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // Against the unrounded mean: the best any 8-bit result can do is round it.
        const double d = ref[(size_t(y) * got.width + x) * 3 + c] - got.Plane().At(x, y)[c];
        sq += d * d;
      }
  const double mse = sq / (3.0 * got.width * got.height);
  // A perfect match would divide by zero, so it gets a fixed high score instead.
  return mse == 0 ? 999.99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void Nearest(Image& src, Image& dst) {
  std::vector<int> column(size_t(dst.width));
  // Integer form of floor((x + 0.5) * source / dest), the source pixel under the destination
  // pixel's centre. From 6000 to 1620, x = 0 takes column 1 and x = 1619 takes column 5998. As 2x
  // + 1 stays below 2 * dest, the index cannot pass the edge.
  for (int x = 0; x < dst.width; ++x) column[size_t(x)] = int((2 * int64_t(x) + 1) * src.width / (2 * dst.width));
  for (int y = 0; y < dst.height; ++y) {
    const int sy = int((2 * int64_t(y) + 1) * src.height / (2 * dst.height));
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src.bytes.data() + size_t(src.Stride()) * sy);
    uint32_t* d = reinterpret_cast<uint32_t*>(dst.bytes.data() + size_t(dst.Stride()) * y);
    for (int x = 0; x < dst.width; ++x) d[x] = s[column[size_t(x)]];
  }
}

#ifdef SORVANE_HAVE_OPENCV
void OpenCvArea(Image& src, Image& dst) {
  // Both Mats wrap the Images' memory without copying. The size and type of d already match what
  // resize produces, so it writes in place; a mismatch would make it allocate new memory and leave
  // dst untouched.
  cv::Mat s(src.height, src.width, CV_8UC4, src.bytes.data()), d(dst.height, dst.width, CV_8UC4, dst.bytes.data());
  cv::resize(s, d, d.size(), 0, 0, cv::INTER_AREA);
}
#endif

#ifdef SORVANE_HAVE_LIBYUV
void LibYuvBox(Image& src, Image& dst) {
  libyuv::ARGBScale(src.bytes.data(), src.Stride(), src.width, src.height, dst.bytes.data(), dst.Stride(), dst.width,
                    dst.height, libyuv::kFilterBox);
}
#endif

#ifdef SORVANE_HAVE_PIXMAN
// Shrinking: a box-sampled box convolution, pixman's area filter; growing: bilinear.
void Pixman(Image& src, Image& dst) {
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, src.width, src.height,
                                               reinterpret_cast<uint32_t*>(src.bytes.data()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, dst.width, dst.height,
                                               reinterpret_cast<uint32_t*>(dst.bytes.data()), dst.Stride());
  const double sx = double(src.width) / dst.width, sy = double(src.height) / dst.height;
  pixman_transform_t t;
  // Pixman's transform maps destination to source coordinates, so the factors are source over
  // destination, 3.70 for 6000 to 1620, and not the inverse.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(s, &t);
  // Filter taps beyond the border repeat the edge pixels. Without this they would read as
  // transparent black and darken the rim.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  if (sx > 1 || sy > 1) {
    int n = 0;
    // The filter is taken if either axis shrinks; the max with 1.0 keeps an axis that grows from
    // getting a box narrower than one pixel.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(std::max(sx, 1.0)), pixman_double_to_fixed(std::max(sy, 1.0)), PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 2, 2);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    // Setting the filter copies the parameters, so the array can be freed before compositing.
    std::free(params);
  } else {
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dst.width, dst.height);
  // Releases only pixman's image objects; the pixels stay with the Images.
  pixman_image_unref(d);
  pixman_image_unref(s);
}
#endif

struct Contender {
  std::string name;
  std::function<void(Image&, Image&)> run;
  bool comment_only = false;
  std::vector<double> ms = {};
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The budget applies to each size and again to each part case below, so it is spent several
  // times over in one run.
  double seconds_per_size = 4.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds_per_size = std::atof(argv[i] + 10);
    // scripts/bench hands every program the same Google Benchmark filter.
    if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 &&
        !std::regex_search("scale", std::regex(argv[i] + 19))) {
      std::printf("# scale: filtered out\n");
      return 0;
    }
  }
#ifdef SORVANE_HAVE_OPENCV
  // Zero turns OpenCV's threading off, so resize runs on the calling thread like the others.
  cv::setNumThreads(0);
#endif
  std::vector<Contender> contenders;
  contenders.push_back({"sorvane-scale", [](Image& s, Image& d) { ScalePlane(s.Plane(), d.Plane()); }});
#ifdef SORVANE_HAVE_OPENCV
  contenders.push_back({"opencv-area", OpenCvArea});
#endif
#ifdef SORVANE_HAVE_LIBYUV
  contenders.push_back({"libyuv-box", LibYuvBox});
#endif
#ifdef SORVANE_HAVE_PIXMAN
  contenders.push_back({"pixman", Pixman});
#endif
  contenders.push_back({"nearest", Nearest});
  for (ScaleKernel kernel : {ScaleKernel::Scalar, ScaleKernel::Sse2, ScaleKernel::Ssse3, ScaleKernel::Avx2})
    if (ScaleKernelSupported(kernel) && kernel != BestScaleKernel())
      contenders.push_back({std::string("sorvane-") + ScaleKernelName(kernel),
                            [kernel](Image& s, Image& d) { ScalePlaneWith(kernel, s.Plane(), d.Plane()); }, true});

  std::printf("# scale: single thread, median ms of rounds taken in turn; PSNR in dB of B, G, R against the\n"
              "# unrounded area mean in doubles (bilinear where growing); sorvane kernel %s\n",
              ScaleKernelName(BestScaleKernel()));
  std::vector<std::string> table;
  struct Case {
    int sw, sh, dw, dh;
  };
  for (const Case& c : {Case{6000, 4000, 1620, 1080}, Case{8000, 6000, 1440, 1080}, Case{640, 480, 1440, 1080}}) {
    Image src = PhotoLike(c.sw, c.sh);
    Image dst(c.dw, c.dh);
    const std::vector<double> ref = Reference(src, c.dw, c.dh);
    const std::string size =
        std::to_string(c.sw) + "x" + std::to_string(c.sh) + ">" + std::to_string(c.dw) + "x" + std::to_string(c.dh);
    std::vector<double> psnr;
    for (Contender& k : contenders) {
      k.ms.clear();
      // Without clearing, a contender that wrote nothing would be scored on the picture its
      // predecessor left.
      std::fill(dst.bytes.begin(), dst.bytes.end(), 0);
      k.run(src, dst);  // warm up, and the quality
      psnr.push_back(Psnr(ref, dst));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_per_size);
    // At least five rounds even when the time is up, and at most 200. The clock is checked only
    // between rounds, so every contender ends with the same number of samples.
    for (int round = 0; round < 5 || (std::chrono::steady_clock::now() < end && round < 200); ++round)
      for (Contender& k : contenders) {
        const auto t0 = std::chrono::steady_clock::now();
        k.run(src, dst);
        k.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    for (size_t i = 0; i < contenders.size(); ++i) {
      char line[200];
      std::snprintf(line, sizeof line, "%s%s %s %.2f %.2f", contenders[i].comment_only ? "# " : "", size.c_str(),
                    contenders[i].name.c_str(), Median(contenders[i].ms), psnr[i]);
      table.push_back(line);
    }
  }
  std::printf("# scale\n");
  for (const std::string& line : table) std::printf("%s\n", line.c_str());

  // A fitted picture that reaches off its monitor: scaled whole into a fresh
  // buffer and the part on the monitor copied out, against scaling that part alone.
  std::printf("# scale-part: SOURCE>FITTED ON MONITOR, median ms of whole-then-cut and of the part alone, taken in turn\n");
  struct PartCase {
    int sw, sh, fw, fh, mw, mh;
  };
  for (const PartCase& c : {PartCase{4000, 3000, 1920, 1440, 1920, 1080}, PartCase{4000, 3000, 3840, 2880, 3840, 2160},
                            PartCase{6000, 2000, 3240, 1080, 1920, 1080}}) {
    Image src = PhotoLike(c.sw, c.sh);
    Image target(c.mw, c.mh);
    // The monitor's window centred on the fitted picture, in fitted coordinates. For 1920x1440 on
    // 1920x1080 it spans rows 180 to 1260; for 3240x1080 on 1920x1080, columns 660 to 2580. The
    // fitted size must be no smaller than the monitor on either axis.
    const PixelRect part{(c.fw - c.mw) / 2, (c.fh - c.mh) / 2, (c.fw - c.mw) / 2 + c.mw, (c.fh - c.mh) / 2 + c.mh};
    std::vector<double> whole_ms, part_ms;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_per_size);
    for (int round = 0; round < 5 || (std::chrono::steady_clock::now() < end && round < 200); ++round) {
      auto t0 = std::chrono::steady_clock::now();
      {
        // Allocated inside the timed block, whose braces also release it before t1, so the cost of
        // the fresh buffer counts.
        OwnedPlane whole(c.fw, c.fh);
        ScalePlane(src.Plane(), whole.plane());
        for (int y = 0; y < c.mh; ++y)
          std::memcpy(target.Plane().Row(y), whole.plane().At(part.left, part.top + y), size_t(c.mw) * 4);
      }
      auto t1 = std::chrono::steady_clock::now();
      whole_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      {
        // Takes the full fitted size along with the part, so the scale stays that of the whole
        // picture while only the part is written to target. The source arrives in a single AddRows
        // call.
        PlaneScaler scaler(src.width, src.height, c.fw, c.fh, part, target.Plane(), BestScaleKernel());
        scaler.AddRows(src.Plane());
      }
      part_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
    }
    std::printf("%dx%d>%dx%d on %dx%d whole-then-cut %.2f part %.2f\n", c.sw, c.sh, c.fw, c.fh, c.mw, c.mh,
                Median(whole_ms), Median(part_ms));
  }
  return 0;
}
