#include "math/sin_cos.h"

#include "math/det_math.h"
#include "math/vector_paths.h"

#include <cmath>
#include <cstdint>

// SSE2 is part of every x86-64 target, and of 32-bit ones built for it.
// ZELVANS_NO_SIMD builds the portable path alone, so that it can be tested
// on a machine that has the vector one.
#if !defined(ZELVANS_NO_SIMD) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define ZELVANS_SINCOS_SSE2 1
#include <emmintrin.h>
#else
#define ZELVANS_SINCOS_SSE2 0
#endif

// With GCC or Clang on x86-64, eight at a time with AVX2 where the processor
// has it, chosen at run time.
#if ZELVANS_SINCOS_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZELVANS_SINCOS_AVX2 1
#include <immintrin.h>
#else
#define ZELVANS_SINCOS_AVX2 0
#endif

namespace zelvans {
namespace {

void PortableSinCos(const float* angles, std::size_t count, float* sines, float* cosines) {
    for (std::size_t i = 0; i < count; ++i) det::SinCos(angles[i], sines + i, cosines + i);
}

#if ZELVANS_SINCOS_SSE2

// det::SinCos four lanes wide, the same arithmetic operation for operation
// (no fused multiply-add), so that every path gives the same bits.
void SinCos4(__m128 x, float* sines, float* cosines) {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 q = _mm_mul_ps(x, _mm_set1_ps(0.63661977236758134f));  // 2/pi
    // Round half away from zero by truncation, whatever the rounding mode.
    const __m128i quadrant =
        _mm_cvttps_epi32(_mm_add_ps(q, _mm_or_ps(_mm_set1_ps(0.5f), _mm_and_ps(x, signBit))));
    const __m128 n = _mm_cvtepi32_ps(quadrant);
    __m128 r = _mm_sub_ps(x, _mm_mul_ps(n, _mm_set1_ps(1.5703125f)));
    r = _mm_sub_ps(r, _mm_mul_ps(n, _mm_set1_ps(4.837512969970703125e-4f)));
    r = _mm_sub_ps(r, _mm_mul_ps(n, _mm_set1_ps(7.54978995489188216e-8f)));
    const __m128 z = _mm_mul_ps(r, r);

    __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-1.9515295891e-4f), z), _mm_set1_ps(8.3321608736e-3f));
    s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(-1.6666654611e-1f));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), r), r);
    __m128 c =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(2.443315711809948e-5f), z), _mm_set1_ps(-1.388731625493765e-3f));
    c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(4.166664568298827e-2f));
    c = _mm_mul_ps(_mm_mul_ps(c, z), z);
    c = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(z, _mm_set1_ps(0.5f))), _mm_set1_ps(1.0f));

    // Odd quadrants swap the two; quadrants 2 and 3 negate the sine, 1 and 2
    // the cosine.
    const __m128 swap =
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(quadrant, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 sinR = _mm_or_ps(_mm_and_ps(swap, c), _mm_andnot_ps(swap, s));
    const __m128 cosR = _mm_or_ps(_mm_and_ps(swap, s), _mm_andnot_ps(swap, c));
    const __m128 sinSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(quadrant, _mm_set1_epi32(2)), 30));
    const __m128 cosSign = _mm_castsi128_ps(
        _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(quadrant, _mm_set1_epi32(1)), _mm_set1_epi32(2)), 30));
    _mm_storeu_ps(sines, _mm_xor_ps(sinR, sinSign));
    _mm_storeu_ps(cosines, _mm_xor_ps(cosR, cosSign));
}

// True when every lane is finite and small enough to reduce (NaN compares
// false, so it is caught too).
bool AllReducible(__m128 x) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    return _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(det::kLargestReduced))) == 0xF;
}
#endif

#if ZELVANS_SINCOS_AVX2
// det::SinCos eight lanes wide. No "fma" in the target: the compiler must not
// fuse these products and sums either.
__attribute__((target("avx2"))) void SinCos8(__m256 x, float* sines, float* cosines) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 q = _mm256_mul_ps(x, _mm256_set1_ps(0.63661977236758134f));
    const __m256i quadrant =
        _mm256_cvttps_epi32(_mm256_add_ps(q, _mm256_or_ps(_mm256_set1_ps(0.5f), _mm256_and_ps(x, signBit))));
    const __m256 n = _mm256_cvtepi32_ps(quadrant);
    __m256 r = _mm256_sub_ps(x, _mm256_mul_ps(n, _mm256_set1_ps(1.5703125f)));
    r = _mm256_sub_ps(r, _mm256_mul_ps(n, _mm256_set1_ps(4.837512969970703125e-4f)));
    r = _mm256_sub_ps(r, _mm256_mul_ps(n, _mm256_set1_ps(7.54978995489188216e-8f)));
    const __m256 z = _mm256_mul_ps(r, r);

    __m256 s =
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(-1.9515295891e-4f), z), _mm256_set1_ps(8.3321608736e-3f));
    s = _mm256_add_ps(_mm256_mul_ps(s, z), _mm256_set1_ps(-1.6666654611e-1f));
    s = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(s, z), r), r);
    __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(2.443315711809948e-5f), z),
                             _mm256_set1_ps(-1.388731625493765e-3f));
    c = _mm256_add_ps(_mm256_mul_ps(c, z), _mm256_set1_ps(4.166664568298827e-2f));
    c = _mm256_mul_ps(_mm256_mul_ps(c, z), z);
    c = _mm256_add_ps(_mm256_sub_ps(c, _mm256_mul_ps(z, _mm256_set1_ps(0.5f))), _mm256_set1_ps(1.0f));

    const __m256 swap = _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(_mm256_and_si256(quadrant, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
    const __m256 sinR = _mm256_blendv_ps(s, c, swap);
    const __m256 cosR = _mm256_blendv_ps(c, s, swap);
    const __m256 sinSign =
        _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_and_si256(quadrant, _mm256_set1_epi32(2)), 30));
    const __m256 cosSign = _mm256_castsi256_ps(_mm256_slli_epi32(
        _mm256_and_si256(_mm256_add_epi32(quadrant, _mm256_set1_epi32(1)), _mm256_set1_epi32(2)), 30));
    _mm256_storeu_ps(sines, _mm256_xor_ps(sinR, sinSign));
    _mm256_storeu_ps(cosines, _mm256_xor_ps(cosR, cosSign));
}

// Whole groups of eight; returns how many angles it did. A group with an
// angle the polynomials do not take goes angle by angle, so that each angle
// gets the same value whatever its neighbours.
__attribute__((target("avx2"))) std::size_t SinCosEights(const float* angles, std::size_t count, float* sines,
                                                         float* cosines) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_loadu_ps(angles + i);
        const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
        if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(det::kLargestReduced), _CMP_LE_OQ)) ==
            0xFF) {
            SinCos8(x, sines + i, cosines + i);
        } else {
            PortableSinCos(angles + i, 8, sines + i, cosines + i);
        }
    }
    _mm256_zeroupper();
    return i;
}

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

#if ZELVANS_SINCOS_SSE2
// Groups of four, then the last few through a padded group; the same rule for
// unreducible angles as SinCosEights.
void SinCosFours(const float* angles, std::size_t count, float* sines, float* cosines) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 x = _mm_loadu_ps(angles + i);
        if (AllReducible(x)) {
            SinCos4(x, sines + i, cosines + i);
        } else {
            PortableSinCos(angles + i, 4, sines + i, cosines + i);
        }
    }
    if (i == count) return;
    float x[4] = {0.0f, 0.0f, 0.0f, 0.0f}, s[4], c[4];
    for (std::size_t k = i; k < count; ++k) x[k - i] = angles[k];
    const __m128 v = _mm_loadu_ps(x);
    if (!AllReducible(v)) {
        PortableSinCos(angles + i, count - i, sines + i, cosines + i);
        return;
    }
    SinCos4(v, s, c);
    for (std::size_t k = i; k < count; ++k) {
        sines[k] = s[k - i];
        cosines[k] = c[k - i];
    }
}
#endif

}  // namespace

bool SinCosManyOn(SinCosPath path, const float* angles, std::size_t count, float* sines, float* cosines) {
    switch (path) {
        case SinCosPath::kPortable:
            PortableSinCos(angles, count, sines, cosines);
            return true;
        case SinCosPath::kSse2:
#if ZELVANS_SINCOS_SSE2
            SinCosFours(angles, count, sines, cosines);
            return true;
#else
            return false;
#endif
        case SinCosPath::kAvx2:
#if ZELVANS_SINCOS_AVX2
            if (!HasAvx2()) return false;
            {
                const std::size_t done = SinCosEights(angles, count, sines, cosines);
                SinCosFours(angles + done, count - done, sines + done, cosines + done);
            }
            return true;
#else
            return false;
#endif
    }
    return false;
}

void SinCosMany(const float* angles, std::size_t count, float* sines, float* cosines) {
    const VectorPath widest = WidestVectorPath();
    if (widest >= VectorPath::kAvx2 && SinCosManyOn(SinCosPath::kAvx2, angles, count, sines, cosines)) return;
    if (widest >= VectorPath::kSse2 && SinCosManyOn(SinCosPath::kSse2, angles, count, sines, cosines)) return;
    PortableSinCos(angles, count, sines, cosines);
}

}  // namespace zelvans
