// Code paths for processors with AVX2: functions built for it carry VXQ_AVX2 and are
// called only where ProcessorHasAvx2() says the processor has it. Only AVX2 is named, not
// FMA, so a multiply and an add are never fused into one rounding.
#pragma once

#if defined(__x86_64__)
#define VXQ_AVX2 __attribute__((target("avx2")))

inline bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif
