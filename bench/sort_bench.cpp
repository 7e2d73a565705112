// Sorting and scanning a full picture list: the project's sort against the
// exchange sort it replaces, and a whole scan over a fake listing at and past the cap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pictures/folder_scan.h"

using namespace sorvane;

namespace {

const std::u16string kFolder = u"D:\\Users\\haruka\\Pictures\\2019 北海道旅行";

// Fills from the right and pads with zeros; a number wider than the field loses its high digits,
// so Digits(123, 2) gives "23".
std::u16string Digits(uint32_t n, int width) {
  std::u16string s(size_t(width), u'0');
  for (int i = width - 1; i >= 0; --i, n /= 10) s[size_t(i)] = char16_t(u'0' + n % 10);
  return s;
}

// Folds ASCII letters only, so kana and kanji compare by their UTF-16 code units.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
bool CaseBlindLess(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Upper(x) < Upper(y); });
}

struct Entry {
  std::u16string name;
  // Indexes both ext in MakeFolder and KindPatterns in FakeLister::List, so the two must keep the
  // same order.
  int kind;
  uint32_t attributes;
};

// Names as cameras, phones, scanners and people make them, mostly archive-only,
// each kind listed in the case-blind order NTFS keeps.
std::vector<Entry> MakeFolder(size_t count) {
  static const std::u16string ext[4] = {u".bmp", u".gif", u".jpg", u".wmf"};
  // The fixed seed gives the same folder on every run, which keeps timings comparable.
  std::mt19937 rng(20190812);
  std::map<std::u16string, Entry> unique;
  // Loops on the number of distinct names, since a repeated draw adds nothing to the map.
  while (unique.size() < count) {
    const uint32_t r = rng();
    // Out of 100 draws about 70 are .jpg, 15 .bmp, 10 .gif and 5 .wmf.
    const int kind = int(r % 100 < 70 ? 2 : r % 100 < 85 ? 0 : r % 100 < 95 ? 1 : 3);
    const uint32_t n = rng();
    std::u16string name;
    switch (rng() % 6) {
      // With n = 61 the day part is 801 + 1 and the time part 61 / 30 = 2, giving
      // IMG_20190802_000002.
      case 0: name = u"IMG_2019" + Digits(801 + n % 30, 4) + u"_" + Digits(n / 30 % 240000, 6); break;
      case 1: name = u"DSC" + Digits(n % 100000, 5); break;
      case 2: name = u"P10" + Digits(n % 100000, 5); break;
      case 3: name = u"スクリーンショット 2019-08-" + Digits(1 + n % 28, 2) + u" " + Digits(n / 28 % 240000, 6); break;
      case 4: name = u"壁紙_" + Digits(n % 10000, 4); break;
      default: name = u"Scan " + Digits(n % 100000, 5) + u" (" + Digits(n / 100000 % 10, 1) + u")"; break;
    }
    name += ext[kind];
    const uint32_t a = rng() % 100;
    unique.emplace(name, Entry{name, kind, a < 85 ? kAttrArchive : a < 97 ? 0u : kAttrReadOnly});
  }
  std::vector<Entry> entries;
  for (auto& [name, e] : unique) entries.push_back(std::move(e));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CaseBlindLess(a.name, b.name); });
  return entries;
}

// Stands in for the disk, so a scan's time holds no file system work. List changes no member, so
// one lister serves every iteration.
class FakeLister : public FileLister {
 public:
  explicit FakeLister(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  bool List(const std::u16string& pattern, uint32_t mask,
            const std::function<bool(const ListedEntry&)>& onEntry) const override {
    // Only a kind's first pattern lists its entries; none is named .jpeg.
    int kind = 0;
    while (kind < 4 && !pattern.ends_with(KindPatterns(kind)[0].substr(2))) ++kind;
    ListedEntry listed;
    for (const Entry& e : entries_) {
      if (e.kind != kind || !ListingMaskAdmits(e.attributes, mask)) continue;
      listed.name = e.name;
      listed.attributes = e.attributes;
      // A false from the callback ends the listing early, yet List still reports success.
      if (!onEntry(listed)) return true;
    }
    return true;
  }

 private:
  std::vector<Entry> entries_;
};

constexpr auto kAllKinds = [] {
  std::array<int16_t, kKindCount> on{};
  on.fill(1);
  return on;
}();

// The list as the scan hands it to the sort: grouped by pass and kind.
const PictureList& UnsortedList() {
  // Built once, on the first call, so both sorts start from the same order.
  static const PictureList list = [] {
    PictureList l;
    const auto entries = MakeFolder(kMaxPictureCount);
    for (const int16_t pass : kAttributePasses)
      for (int kind = 0; kind < 4; ++kind)
        for (const Entry& e : entries)
          if (e.kind == kind && HasExactAttributes(e.attributes, uint32_t(pass))) l.files.push_back(kFolder + u"\\" + e.name);
    // Paths are counted from index 1 and slot 0 stays out of the sorting, hence one less than the
    // size. The cast holds up to 32767.
    l.count = int16_t(l.files.size() - 1);
    return l;
  }();
  return list;
}

// Pass j leaves the smallest remaining path at j: c, a, b becomes a, c, b after the first pass and
// a, b, c after the second. The comparisons grow with the square of the count.
void ExchangeSort(PictureList& list) {
  auto& f = list.files;
  for (int j = 1; j <= list.count; ++j)
    for (int i = j + 1; i <= list.count; ++i)
      if (f[size_t(j)] >= f[size_t(i)]) std::swap(f[size_t(j)], f[size_t(i)]);
}

template <void (*Sort)(PictureList&)>
void BM_Sort(benchmark::State& state) {
  PictureList list;
  for (auto _ : state) {
    // The sort works in place, so each iteration needs a fresh unsorted copy, made off the clock.
    state.PauseTiming();
    list = UnsortedList();
    state.ResumeTiming();
    Sort(list);
    benchmark::DoNotOptimize(list.files.data());
  }
  PictureList reference = UnsortedList();
  // Checks the last iteration's result after timing has ended, leaving slot 0 where it was as the
  // sorts do.
  std::sort(reference.files.begin() + 1, reference.files.end());
  if (list.files != reference.files) state.SkipWithError("not in binary order");
  state.counters["paths"] = list.count;
}
BENCHMARK(BM_Sort<SortPictureList>)->Name("sort/project")->Unit(benchmark::kMillisecond);
// One iteration keeps the quadratic sort bearable. The library adds "/iterations:1" to the name,
// so main has to match by prefix.
BENCHMARK(BM_Sort<ExchangeSort>)->Name("sort/exchange")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Scan(benchmark::State& state) {
  const FakeLister lister(MakeFolder(size_t(state.range(0))));
  PictureList list;
  for (auto _ : state) {
    state.PauseTiming();
    // Each scan must start from an empty list, or it would meet the previous one's results.
    list = PictureList();
    state.ResumeTiming();
    ScanPictureFolder(kFolder, kAllKinds, {}, list, lister);
  }
  state.counters["listed"] = list.count;
}
// 32767 is the largest count an int16_t holds; 40000 makes the scan deal with more files than
// that.
BENCHMARK(BM_Scan)->Name("scan")->Arg(32767)->Arg(40000)->Unit(benchmark::kMillisecond);

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Skips aggregate rows such as means. The accumulated time covers all iterations, so 2 s over
    // 8 of them is stored as 0.25 s.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Zero means the sort did not run, for instance when a benchmark filter left it out; the ratio
  // is then not printed, which also avoids dividing by zero.
  double fast = 0, slow = 0;
  for (const auto& [name, s] : reporter.seconds) {
    if (name.starts_with("sort/project")) fast = s;
    if (name.starts_with("sort/exchange")) slow = s;
  }
  if (fast > 0 && slow > 0)
    std::printf("sort of %d paths: project %.2f ms, exchange %.0f ms, exchange/project = %.0fx\n",
                int(UnsortedList().count), fast * 1e3, slow * 1e3, slow / fast);
  benchmark::Shutdown();
  return 0;
}
