// The two kernels that move and set memory: the only ones that call the runtime (memmove, memset).

#include "Avx.h"
#include "Kernels.h"

namespace OV::BrakkaLibAVX {

void copyFloats(float* dst, const float* src, std::uint64_t n) {
    std::memmove(dst, src, n * sizeof(float));
}

void fillFloats(float* p, float value, std::uint64_t n) {
    if (isVectorAligned(p) && n % kLanes == 0) {
        const __m256 v = _mm256_set1_ps(value);
        std::uint64_t i = 0;
        for (; n - i >= 2 * kLanes; i += 2 * kLanes) {
            _mm256_store_ps(p + i, v);
            _mm256_store_ps(p + i + kLanes, v);
        }
        if (i < n) {
            _mm256_store_ps(p + i, v);
        }
    } else if (std::bit_cast<std::uint32_t>(value) == 0) {
        // Positive zero only: negative zero has its sign bit set and is stored like any other value.
        std::memset(p, 0, n * sizeof(float));
    } else {
        for (std::uint64_t i = 0; i < n; ++i) {
            storeFloat(p + i, value);
        }
    }
}

} // namespace OV::BrakkaLibAVX
