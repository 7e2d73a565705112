// One emergence frame at three stage sizes: the project's blend against the
// formula written literally, three imaging libraries (none of them bit-exact) and
// a pass that only reads the two inputs and writes the output, the memory floor.
// Contenders take turns within each round, so every ratio is measured side by
// side; their order rotates from one cycle of the strengths to the next, so that
// each strength sees every order (what ran before leaves the caches its own way).
// Besides the medians by strength, the "per cycle" rows take the frame ratio of
// each whole cycle of strengths, all contenders' times from the same stretch of
// the run, and give its median and spread: they stay steady where the machine's
// speed drifts, as it does for stages beyond the caches. For those, give them
// time and few contenders, on one core, e.g.
//   taskset -c 2 emergence_bench --seconds=60 --sizes=1920x1080,3840x2160
//       --only=sorvane,libyuv,opencv,pixman,limit
//   --seconds=S       time per stage size (default 3; at least one cycle)
//   --only=a,b        only these contenders
//   --sizes=WxH,WxH   only these stage sizes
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

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#ifdef SORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif
#ifdef SORVANE_HAVE_PIXMAN
#include <pixman.h>
#endif
#ifdef SORVANE_HAVE_LIBYUV
#include <libyuv/planar_functions.h>
#endif

#include "base/cpu_features.h"
#include "show/emergence.h"

using namespace sorvane;

namespace {

struct Buffer {
  uint8_t* bytes;
  size_t size;
  explicit Buffer(size_t n) : bytes(static_cast<uint8_t*>(std::aligned_alloc(64, (n + 63) / 64 * 64))), size(n) {
    std::memset(bytes, 0, size);
  }
  ~Buffer() { std::free(bytes); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
};

struct Stage {
  int width, height;
  Buffer desktop, picture, frame;
  Stage(int w, int h) : width(w), height(h), desktop(4u * w * h), picture(4u * w * h), frame(4u * w * h) {
    // A desktop of soft gradients and a picture of busier texture, both with noise,
    // so that neither is flat and every difference occurs.
    uint32_t seed = 12345;
    auto noise = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 27; };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* d = desktop.bytes + 4 * (size_t(y) * w + x);
        uint8_t* p = picture.bytes + 4 * (size_t(y) * w + x);
        d[0] = uint8_t(x * 255 / w + noise());
        d[1] = uint8_t(y * 255 / h + noise());
        d[2] = uint8_t((x + y) * 127 / (w + h) + 64 + noise());
        p[0] = uint8_t((x * 7 + y * 3) ^ ((x >> 3) + noise() * 4));
        p[1] = uint8_t(std::sin(x * 0.01) * 120 + 128 + noise());
        p[2] = uint8_t((y * 5) ^ ((x * 2) + noise() * 2));
      }
  }
  PixelPlane Plane(Buffer& b) const { return PixelPlane{b.bytes, width, height, ptrdiff_t(4) * width}; }
};

// The default show's strengths: 20 cuts at full degree.
int StrengthOfRound(int round) { return 5 * (round % 21); }

void Sorvane(Stage& s, int k, BlendKernel kernel) {
  const ptrdiff_t stride = ptrdiff_t(4) * s.width;
  for (int y = 0; y < s.height; ++y)
    BlendRowWith(kernel, s.desktop.bytes + y * stride, s.picture.bytes + y * stride, s.frame.bytes + y * stride,
                 s.width, k);
}

// As the algorithm reads: column by column, channel by channel, in doubles.
void Literal(Stage& s, int k) {
  const size_t w = size_t(s.width);
  for (int x = 0; x < s.width; ++x)
    for (int y = 0; y < s.height; ++y) {
      const size_t at = 4 * (size_t(y) * w + x);
      for (int c = 2; c >= 0; --c) {
        const int base = s.desktop.bytes[at + c], pic = s.picture.bytes[at + c];
        const double r = std::nearbyint(base + (double(pic - base) / 100.0) * k);
        if (r >= 0 && r <= 255) s.frame.bytes[at + c] = uint8_t(r);
      }
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void LimitAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; i += 32) {
    __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(a + i));
    __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), _mm256_avg_epu8(x, y));
  }
}
#endif

// Reads both inputs and writes the output once, with ordinary stores as the blend
// uses: what memory allows at best.
void Limit(Stage& s) {
  const size_t n = s.frame.size;
#if defined(__x86_64__) || defined(__i386__)
  if (CpuHas(CpuFeature::Avx2) && n % 32 == 0)
    return LimitAvx2(s.desktop.bytes, s.picture.bytes, s.frame.bytes, n);
#endif
  for (size_t i = 0; i < n; ++i) s.frame.bytes[i] = uint8_t((s.desktop.bytes[i] + s.picture.bytes[i] + 1) >> 1);
}

#ifdef SORVANE_HAVE_OPENCV
void OpenCv(Stage& s, int k) {
  cv::Mat d(s.height, s.width, CV_8UC4, s.desktop.bytes), p(s.height, s.width, CV_8UC4, s.picture.bytes),
      f(s.height, s.width, CV_8UC4, s.frame.bytes);
  cv::addWeighted(d, 1.0 - k / 100.0, p, k / 100.0, 0.0, f);
}
#endif

#ifdef SORVANE_HAVE_PIXMAN
// OVER with a solid mask needs the desktop in the destination first: the copy is
// part of producing the frame.
void Pixman(Stage& s, int k) {
  std::memcpy(s.frame.bytes, s.desktop.bytes, s.frame.size);
  const int stride = 4 * s.width;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height,
                                                 reinterpret_cast<uint32_t*>(s.picture.bytes), stride);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width, s.height,
                                                 reinterpret_cast<uint32_t*>(s.frame.bytes), stride);
  const pixman_color_t alpha = {0, 0, 0, uint16_t(k * 65535 / 100)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
  pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, s.width, s.height);
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
#endif

#ifdef SORVANE_HAVE_LIBYUV
void LibYuv(Stage& s, int k) {
  const int stride = 4 * s.width;
  libyuv::ARGBInterpolate(s.desktop.bytes, stride, s.picture.bytes, stride, s.frame.bytes, stride, s.width,
                          s.height, std::min(255, k * 256 / 100));
}
#endif

struct Contender {
  std::string name;
  std::function<void(Stage&, int)> run;
  bool comment_only = false;  // extra rows, printed as comments
  std::vector<double> ms[21] = {};  // by round of the strength cycle
  std::vector<double> by_round = {};  // every round's time, NaN where it did not run
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Strengths differ in cost (some need the exceptional ties), so a frame's time is
// the mean over the cycle of each strength's median.
double MsPerFrame(const Contender& c) {
  double sum = 0;
  for (const auto& samples : c.ms) sum += Median(samples);
  return sum / 21;
}

double Quantile(std::vector<double> v, double at) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(at * (v.size() - 1) + 0.5))];
}

// The mean frame time of each whole strength cycle, in order.
std::vector<double> CycleFrames(const Contender& c) {
  std::vector<double> frames;
  for (size_t start = 0; start + 21 <= c.by_round.size(); start += 21) {
    double sum = 0;
    for (size_t r = start; r < start + 21; ++r) sum += c.by_round[r];
    frames.push_back(sum / 21);
  }
  return frames;
}

// Cycle by cycle, ours against the fastest of `others` in that cycle; NaN cycles
// (a contender that sat out) drop.
std::vector<double> PairedRatios(const Contender& ours, const std::vector<const Contender*>& others) {
  const std::vector<double> mine = CycleFrames(ours);
  std::vector<double> ratios;
  for (size_t i = 0; i < mine.size(); ++i) {
    double best = 1e300;
    for (const Contender* o : others) best = std::min(best, CycleFrames(*o)[i]);
    const double r = mine[i] / best;
    if (std::isfinite(r)) ratios.push_back(r);
  }
  return ratios;
}

std::string Spread(const char* what, const std::vector<double>& ratios) {
  char line[200];
  std::snprintf(line, sizeof line, "%s per cycle: median %.3f quartiles %.3f-%.3f min %.3f max %.3f over %zu cycles",
                what, Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0),
                Quantile(ratios, 1), ratios.size());
  return line;
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* c = list;; ++c) {
    if (*c == ',' || *c == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*c == 0) break;
    } else {
      part += *c;
    }
  }
  return parts;
}

// Channels that differ from the formula over one frame at k = 50.
long Mismatches(Stage& s, const std::function<void(Stage&, int)>& run) {
  std::memset(s.frame.bytes, 0, s.frame.size);
  run(s, 50);
  long bad = 0;
  for (size_t i = 0; i < s.frame.size; ++i)
    if (i % 4 != 3 && s.frame.bytes[i] != BlendReference(s.desktop.bytes[i], s.picture.bytes[i], 50)) ++bad;
  return bad;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds_per_size = 3.0;
  std::vector<std::string> only, sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds_per_size = std::atof(argv[i] + 10);
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = Split(argv[i] + 7);
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) sizes = Split(argv[i] + 8);
    // scripts/bench hands every program the same Google Benchmark filter.
    if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 &&
        !std::regex_search("emergence", std::regex(argv[i] + 19))) {
      std::printf("# emergence: filtered out\n");
      return 0;
    }
  }
#ifdef SORVANE_HAVE_OPENCV
  cv::setNumThreads(1);
#endif
  const BlendKernel best = BestBlendKernel();

  std::vector<Contender> contenders;
  contenders.push_back({"sorvane", [best](Stage& s, int k) { Sorvane(s, k, best); }});
  contenders.push_back({"literal", Literal});
#ifdef SORVANE_HAVE_OPENCV
  contenders.push_back({"opencv", OpenCv});
#endif
#ifdef SORVANE_HAVE_PIXMAN
  contenders.push_back({"pixman", Pixman});
#endif
#ifdef SORVANE_HAVE_LIBYUV
  contenders.push_back({"libyuv", LibYuv});
#endif
  contenders.push_back({"limit", [](Stage& s, int) { Limit(s); }});
  contenders.push_back({"memcpy", [](Stage& s, int) { std::memcpy(s.frame.bytes, s.desktop.bytes, s.frame.size); },
                        true});
  for (BlendKernel kernel : {BlendKernel::Scalar, BlendKernel::Sse2, BlendKernel::Ssse3, BlendKernel::Avx2,
                         BlendKernel::Avx512})
    if (BlendKernelSupported(kernel))
      contenders.push_back({std::string("sorvane-") + BlendKernelName(kernel),
                            [kernel](Stage& s, int k) { Sorvane(s, k, kernel); }, true});
  for (int k : {37, 40, 45, 25, 50, 75})
    contenders.push_back({"sorvane-k" + std::to_string(k), [best, k](Stage& s, int) { Sorvane(s, k, best); },
                          true});

  if (!only.empty())
    contenders.erase(std::remove_if(contenders.begin(), contenders.end(),
                                    [&only](const Contender& c) {
                                      return std::find(only.begin(), only.end(), c.name) == only.end();
                                    }),
                     contenders.end());

  std::printf("# emergence blend, one frame; sorvane kernel %s; strengths cycle 0, 5, ..., 100\n",
              BlendKernelName(best));
  std::vector<std::string> table;
  for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    if (!sizes.empty() && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) continue;
    Stage stage(w, h);
    for (Contender& c : contenders) {
      for (auto& samples : c.ms) samples.clear();
      c.by_round.clear();
      c.run(stage, 50);  // warm up
      if (c.name == "sorvane" || c.name == "literal" || c.name == "opencv" || c.name == "pixman" || c.name == "libyuv")
        std::printf("# %s %s: %ld channels differ from the formula at k=50\n", size.c_str(), c.name.c_str(),
                    Mismatches(stage, c.run));
    }
    // Rounds until the time is up, at least a full cycle of strengths; the slow
    // literal pass runs one cycle only.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_per_size);
    // Whole cycles only, so that every cycle ratio covers every strength.
    const int most_rounds = 21 * 2000;
    for (int round = 0; round < most_rounds && (round % 21 != 0 || round < 21 || std::chrono::steady_clock::now() < end);
         ++round) {
      for (size_t turn = 0; turn < contenders.size(); ++turn) {
        Contender& c = contenders[(turn + round / 21) % contenders.size()];
        if (c.name == "literal" && round >= 21) {
          c.by_round.push_back(std::nan(""));
          continue;
        }
        const int k = StrengthOfRound(round);
        const auto t0 = std::chrono::steady_clock::now();
        c.run(stage, k);
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        c.ms[round % 21].push_back(ms);
        c.by_round.push_back(ms);
      }
    }
    double limit = 0;
    for (const Contender& c : contenders)
      if (c.name == "limit") limit = MsPerFrame(c);
    // Each strength of the cycle against the fastest library at that strength,
    // the cost of the blend's exceptional ties showing by strength.
    std::vector<const Contender*> libraries;
    const Contender* ours = nullptr;
    for (const Contender& c : contenders) {
      if (c.name == "opencv" || c.name == "pixman" || c.name == "libyuv") libraries.push_back(&c);
      if (c.name == "sorvane") ours = &c;
    }
    if (ours && !libraries.empty()) {
      std::string by_strength = "# " + size + " sorvane/best library by strength:";
      for (int r = 0; r < 21; ++r) {
        double best_library = 1e300;
        for (const Contender* c : libraries) best_library = std::min(best_library, Median(c->ms[r]));
        char part[32];
        std::snprintf(part, sizeof part, " %d:%.2f", StrengthOfRound(r), Median(ours->ms[r]) / best_library);
        by_strength += part;
      }
      table.push_back(by_strength);
      // The same, but each round's ours over that round's own library time, the
      // median of those per strength.
      const Contender* yuv = nullptr;
      for (const Contender* c : libraries)
        if (c->name == "libyuv") yuv = c;
      // Also for each kernel by name, as the show would run it on a CPU without the later ones.
      for (const Contender& c : contenders) {
        if (!yuv || c.name.rfind("sorvane", 0) != 0 || c.name.find("-k") != std::string::npos) continue;
        std::string paired = "# " + size + " " + c.name + "/libyuv by strength, paired:";
        for (int r = 0; r < 21; ++r) {
          std::vector<double> ratios;
          for (size_t i = r; i < c.by_round.size(); i += 21) ratios.push_back(c.by_round[i] / yuv->by_round[i]);
          char part[32];
          std::snprintf(part, sizeof part, " %d:%.2f", StrengthOfRound(r), Quantile(ratios, 0.5));
          paired += part;
        }
        table.push_back(paired);
        table.push_back("# " + size + " " + Spread((c.name + "/libyuv").c_str(), PairedRatios(c, {yuv})));
      }
      table.push_back("# " + size + " " + Spread("sorvane/best library", PairedRatios(*ours, libraries)));
    }
    for (const Contender& c : contenders)
      if (ours && c.name == "limit") table.push_back("# " + size + " " + Spread("sorvane/limit", PairedRatios(*ours, {&c})));
    for (const Contender& c : contenders) {
      char line[160];
      const double ms = MsPerFrame(c);
      std::snprintf(line, sizeof line, "%s%s %s %.4f %.2f", c.comment_only ? "# " : "", size.c_str(), c.name.c_str(),
                    ms, ms / limit);
      table.push_back(line);
    }
  }
  std::printf("# bench\n");
  for (const std::string& line : table) std::printf("%s\n", line.c_str());
  return 0;
}
