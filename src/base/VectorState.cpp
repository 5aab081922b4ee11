/*
 * Clears the upper halves of the vector registers on x86 processors with AVX; on other targets the
 * call does nothing.
 */
#include "base/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace tarvik {

namespace {
__attribute__((target("avx"))) void zeroUpper() {
    _mm256_zeroupper();
}
} // namespace

void clearUpperVectorState() {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) zeroUpper();
}

} // namespace tarvik

#else

namespace tarvik {
void clearUpperVectorState() {}
} // namespace tarvik

#endif
