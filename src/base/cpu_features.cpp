/*
 * Asks the processor which vector instruction sets it has, drops those whose registers the system
 * does not save, and answers queries from the resulting bit mask. CpuHas runs Detect on its first
 * call and afterwards only tests the bit whose position is the enumerator's value. Off x86 the
 * mask is 0, so every query is false.
 */
#include "base/cpu_features.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define SORVANE_X86 1
#endif

namespace sorvane {
namespace {

uint32_t Bit(CpuFeature f) { return 1u << static_cast<int>(f); }

#ifdef SORVANE_X86
// _xgetbv needs -mxsave for the whole file; the instruction alone does not.
uint64_t EnabledStates() {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t(hi) << 32) | lo;
}

uint32_t Detect() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  uint32_t found = 0;
  if (d & bit_SSE2) found |= Bit(CpuFeature::Sse2);
  if (c & bit_SSSE3) found |= Bit(CpuFeature::Ssse3);
  // The system saves the vector registers only when it has said so.
  const bool osxsave = (c & bit_OSXSAVE) && (c & bit_AVX);
  // xgetbv faults as an invalid instruction unless OSXSAVE is set, so the states count as 0
  // without it.
  const uint64_t states = osxsave ? EnabledStates() : 0;
  const bool ymm = (states & 0x6) == 0x6;           // SSE and AVX state
  // States 0x7 admit AVX2 alone; 0xE7 admits the AVX-512 sets too.
  const bool zmm = ymm && (states & 0xE0) == 0xE0;  // opmask, upper ZMM, ZMM16-31
  // __cpuid_count does not check the highest supported leaf itself, so this must come before leaf
  // 7 is read.
  if (__get_cpuid_max(0, nullptr) < 7) return found;
  __cpuid_count(7, 0, a, b, c, d);
  if (ymm && (b & bit_AVX2)) found |= Bit(CpuFeature::Avx2);
  if (zmm) {
    if (b & bit_AVX512F) found |= Bit(CpuFeature::Avx512F);
    if (b & bit_AVX512BW) found |= Bit(CpuFeature::Avx512Bw);
    if (b & bit_AVX512VL) found |= Bit(CpuFeature::Avx512Vl);
    if (c & bit_AVX512VBMI) found |= Bit(CpuFeature::Avx512Vbmi);
  }
  return found;
}
#else
uint32_t Detect() { return 0; }
#endif

}  // namespace

bool CpuHas(CpuFeature feature) {
  static const uint32_t found = Detect();
  return (found & Bit(feature)) != 0;
}

const char* CpuFeatureName(CpuFeature feature) {
  switch (feature) {
    case CpuFeature::Sse2: return "sse2";
    case CpuFeature::Ssse3: return "ssse3";
    case CpuFeature::Avx2: return "avx2";
    case CpuFeature::Avx512F: return "avx512f";
    case CpuFeature::Avx512Bw: return "avx512bw";
    case CpuFeature::Avx512Vl: return "avx512vl";
    case CpuFeature::Avx512Vbmi: return "avx512vbmi";
  }
  return "?";
}

}  // namespace sorvane
