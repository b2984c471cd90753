#include "platform/index/Substring.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace {
// Compares the needle's first, second and last bytes at 32 positions at once and checks
// the rest only where all agree (first and last alone let through a candidate in every
// few names for common letters).
__attribute__((target("avx2"))) const char* findAvx2(const char* begin, const char* end,
                                                     const char* needle, size_t n) {
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i second = _mm256_set1_epi8(needle[1]);
    const __m256i last = _mm256_set1_epi8(needle[n - 1]);
    const char* limit = end - n + 1; // one past the last possible start
    const char* p = begin;
    for (; p + 32 <= limit; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 1));
        uint32_t mask = uint32_t(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second)),
            _mm256_cmpeq_epi8(c, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (n <= 3 || std::memcmp(p + bit + 2, needle + 2, n - 3) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
    if (p >= limit)
        return nullptr;
    return static_cast<const char*>(memmem(p, size_t(end - p), needle, n));
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
} // namespace

const char* findSubstring(const char* begin, const char* end, const char* needle, size_t n) {
    if (n == 0 || end - begin < std::ptrdiff_t(n))
        return nullptr;
    if (n == 1)
        return static_cast<const char*>(std::memchr(begin, needle[0], size_t(end - begin)));
    if (kHasAvx2)
        return findAvx2(begin, end, needle, n);
    return static_cast<const char*>(memmem(begin, size_t(end - begin), needle, n));
}
