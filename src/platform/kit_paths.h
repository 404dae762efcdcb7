// kit_paths.h — building a drawing kernel for each instruction set the kit dispatches to.
//
// A kernel's body is an always-inlined function; LW_ON_AVX512 and LW_ON_AVX2 mark the copies built
// for those sets, and the caller picks the copy for drawPath() (kit.h). The copies compute the same
// integer arithmetic, so every path draws the same pixels. Off x86 only the baseline copy exists and
// the marks are empty.
#pragma once

#include "platform/kit.h"

#if defined(__x86_64__) || defined(__i386__)
#define LW_ON_AVX512 __attribute__((target("arch=x86-64-v4")))
#define LW_ON_AVX2 __attribute__((target("avx2")))
#else
#define LW_ON_AVX512
#define LW_ON_AVX2
#endif
#define LW_KERNEL_BODY inline __attribute__((always_inline))
