#pragma once
// What the processor and the operating system together allow: one detection for
// every kernel the program chooses at run time (the blend, the scaler). A feature
// the processor has but the system does not save across a thread switch (its
// registers are missing from XCR0) counts as absent.
namespace sorvane {

enum class CpuFeature {
  Sse2,
  Ssse3,
  Avx2,
  Avx512F,
  Avx512Bw,
  Avx512Vl,
  Avx512Vbmi,
};

// Detected once, on first use; safe from any thread and before static constructors.
[[nodiscard]] bool CpuHas(CpuFeature feature);

const char* CpuFeatureName(CpuFeature feature);

}  // namespace sorvane
