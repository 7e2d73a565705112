#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace sorvane;

#if defined(__x86_64__) || defined(__i386__)
// The compiler's run-time library asks the same questions its own way (including
// the system's saved state); both must agree on every feature the kernels use.
TEST(CpuFeatures, AgreeWithTheCompilersOwnDetection) {
  __builtin_cpu_init();
  struct Case {
    CpuFeature feature;
    bool compiler;
  };
  const Case cases[] = {
      {CpuFeature::Sse2, __builtin_cpu_supports("sse2") != 0},
      {CpuFeature::Ssse3, __builtin_cpu_supports("ssse3") != 0},
      {CpuFeature::Avx2, __builtin_cpu_supports("avx2") != 0},
      {CpuFeature::Avx512F, __builtin_cpu_supports("avx512f") != 0},
      {CpuFeature::Avx512Bw, __builtin_cpu_supports("avx512bw") != 0},
      {CpuFeature::Avx512Vl, __builtin_cpu_supports("avx512vl") != 0},
      {CpuFeature::Avx512Vbmi, __builtin_cpu_supports("avx512vbmi") != 0},
  };
  std::string found;
  for (const Case& c : cases) {
    EXPECT_EQ(CpuHas(c.feature), c.compiler) << CpuFeatureName(c.feature);
    if (CpuHas(c.feature)) found += std::string(" ") + CpuFeatureName(c.feature);
  }
  std::printf("features:%s\n", found.c_str());
}

// A later feature never comes without the ones it builds on.
TEST(CpuFeatures, LaterFeaturesImplyTheirBase) {
  if (CpuHas(CpuFeature::Avx2)) { EXPECT_TRUE(CpuHas(CpuFeature::Ssse3)); }
  if (CpuHas(CpuFeature::Ssse3)) { EXPECT_TRUE(CpuHas(CpuFeature::Sse2)); }
  for (CpuFeature f : {CpuFeature::Avx512Bw, CpuFeature::Avx512Vl, CpuFeature::Avx512Vbmi})
    if (CpuHas(f)) { EXPECT_TRUE(CpuHas(CpuFeature::Avx512F)) << CpuFeatureName(f); }
  if (CpuHas(CpuFeature::Avx512F)) { EXPECT_TRUE(CpuHas(CpuFeature::Avx2)); }
}
#endif
