#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define QUILLFERN_LANES_SSE2 1
#else
    #define QUILLFERN_LANES_SSE2 0
#endif

#include <cmath>
#include <type_traits>

// On x86-64 outside Windows the hottest loops also have a copy built for AVX, chosen at run
// time: the same operations in the same order (no fused multiply-adds), so the same bits,
// in the three-operand encoding that needs no register copies. Windows builds keep to SSE2:
// MinGW does not align the stack for the AVX registers a function spills.
#if QUILLFERN_LANES_SSE2 && defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
    #define QUILLFERN_LANES_AVX 1
    #define QUILLFERN_AVX __attribute__ ((target ("avx")))
    #define QUILLFERN_AVX_COPY __attribute__ ((target ("avx"), flatten)) // everything it calls inline, in AVX
    #include <immintrin.h>
#else
    #define QUILLFERN_LANES_AVX 0
#endif

namespace quillfern::lanes
{
/** Samples a block's stages work out ahead in one go (coefficients, read points), sized
    so the scratch stays on the stack.
*/
constexpr int chunkLength = 64;

/** A stage's arithmetic is written once as a template over the lane type: `float` for one
    sample, Float4 for four. Each operation is the same IEEE operation in every lane type
    and a choice between two results is a select, never a branch, so the four lanes give
    exactly the bits of four calls with `float`.
*/
inline float select (bool condition, float ifTrue, float ifFalse) noexcept
{
    return condition ? ifTrue : ifFalse;
}

/** a < b ? a : b, and a > b ? a : b: b whenever the comparison fails, so also when either is
    NaN and for zeros of either sign. That is what SSE's minimum and maximum do, one
    operation in place of a comparison and a select.
*/
inline float minimumOf (float a, float b) noexcept { return a < b ? a : b; }
inline float maximumOf (float a, float b) noexcept { return a > b ? a : b; }

/** |value|: the sign bit cleared. */
inline float absoluteOf (float value) noexcept { return std::abs (value); }

/** True when the value is anything but a zero of either sign (NaN too). */
inline bool anyNonZero (float value) noexcept { return value != 0.0f; }

/** Four lanes in plain C++, for targets without SSE2 and as the reference in tests. */
struct Portable4
{
    struct Mask
    {
        bool lane[4];
    };

    float lane[4];

    Portable4() noexcept = default;
    Portable4 (float value) noexcept : lane { value, value, value, value } {}

    static Portable4 load (const float* source) noexcept
    {
        return fromLanes ([source] (int i) { return source[i]; });
    }

    void store (float* destination) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            destination[i] = lane[i];
    }

    /** Each lane of a Portable4 or a Mask from a function of the lane's index. */
    template <typename Result = Portable4, typename LaneFunction>
    static Result fromLanes (LaneFunction laneValue) noexcept
    {
        Result result;

        for (int i = 0; i < 4; ++i)
            result.lane[i] = laneValue (i);

        return result;
    }

    friend Portable4 operator+ (Portable4 a, Portable4 b) noexcept
    {
        return fromLanes ([&] (int i) { return a.lane[i] + b.lane[i]; });
    }
    friend Portable4 operator- (Portable4 a, Portable4 b) noexcept
    {
        return fromLanes ([&] (int i) { return a.lane[i] - b.lane[i]; });
    }
    friend Portable4 operator* (Portable4 a, Portable4 b) noexcept
    {
        return fromLanes ([&] (int i) { return a.lane[i] * b.lane[i]; });
    }
    friend Mask operator<(Portable4 a, Portable4 b) noexcept
    {
        return fromLanes<Mask> ([&] (int i) { return a.lane[i] < b.lane[i]; });
    }
    friend Mask operator> (Portable4 a, Portable4 b) noexcept
    {
        return fromLanes<Mask> ([&] (int i) { return a.lane[i] > b.lane[i]; });
    }
    friend Mask operator<= (Portable4 a, Portable4 b) noexcept
    {
        return fromLanes<Mask> ([&] (int i) { return a.lane[i] <= b.lane[i]; });
    }
};

inline Portable4 select (Portable4::Mask condition, Portable4 ifTrue, Portable4 ifFalse) noexcept
{
    return Portable4::fromLanes ([&] (int i) { return condition.lane[i] ? ifTrue.lane[i] : ifFalse.lane[i]; });
}

inline Portable4 absoluteOf (Portable4 value) noexcept
{
    return Portable4::fromLanes ([&] (int i) { return absoluteOf (value.lane[i]); });
}

inline bool anyNonZero (Portable4 value) noexcept
{
    return value.lane[0] != 0.0f || value.lane[1] != 0.0f || value.lane[2] != 0.0f || value.lane[3] != 0.0f;
}

inline Portable4 minimumOf (Portable4 a, Portable4 b) noexcept
{
    return Portable4::fromLanes ([&] (int i) { return minimumOf (a.lane[i], b.lane[i]); });
}
inline Portable4 maximumOf (Portable4 a, Portable4 b) noexcept
{
    return Portable4::fromLanes ([&] (int i) { return maximumOf (a.lane[i], b.lane[i]); });
}

#if QUILLFERN_LANES_SSE2
/** Four lanes in one SSE2 register. */
struct Sse4
{
    struct Mask
    {
        __m128 bits;
    };

    __m128 value;

    Sse4() noexcept = default;
    Sse4 (__m128 v) noexcept : value (v) {}
    Sse4 (float v) noexcept : value (_mm_set1_ps (v)) {}

    static Sse4 load (const float* source) noexcept { return _mm_loadu_ps (source); }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, value); }

    friend Sse4 operator+ (Sse4 a, Sse4 b) noexcept { return _mm_add_ps (a.value, b.value); }
    friend Sse4 operator- (Sse4 a, Sse4 b) noexcept { return _mm_sub_ps (a.value, b.value); }
    friend Sse4 operator* (Sse4 a, Sse4 b) noexcept { return _mm_mul_ps (a.value, b.value); }
    friend Mask operator<(Sse4 a, Sse4 b) noexcept { return { _mm_cmplt_ps (a.value, b.value) }; }
    friend Mask operator> (Sse4 a, Sse4 b) noexcept { return { _mm_cmpgt_ps (a.value, b.value) }; }
    friend Mask operator<= (Sse4 a, Sse4 b) noexcept { return { _mm_cmple_ps (a.value, b.value) }; }
};

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

inline Sse4 select (Sse4::Mask condition, Sse4 ifTrue, Sse4 ifFalse) noexcept
{
    return select (condition.bits, ifTrue.value, ifFalse.value);
}

inline Sse4 absoluteOf (Sse4 value) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), value.value); }

inline bool anyNonZero (Sse4 value) noexcept { return _mm_movemask_ps (_mm_cmpneq_ps (value.value, _mm_setzero_ps())) != 0; }

inline Sse4 minimumOf (Sse4 a, Sse4 b) noexcept { return _mm_min_ps (a.value, b.value); }
inline Sse4 maximumOf (Sse4 a, Sse4 b) noexcept { return _mm_max_ps (a.value, b.value); }

using Float4 = Sse4;
#else
using Float4 = Portable4;
#endif

#if QUILLFERN_LANES_AVX
/** Whether the processor runs AVX, found once as the program starts. */
inline const bool processorHasAvx = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);

/** Eight lanes in one AVX register, for the AVX copies of the loops only. */
struct Avx8
{
    static constexpr int width = 8;

    struct Mask
    {
        __m256 bits;
    };

    __m256 value;

    Avx8() noexcept = default;
    QUILLFERN_AVX Avx8 (__m256 v) noexcept : value (v) {}
    QUILLFERN_AVX Avx8 (float v) noexcept : value (_mm256_set1_ps (v)) {}

    static QUILLFERN_AVX Avx8 load (const float* source) noexcept { return _mm256_loadu_ps (source); }
    QUILLFERN_AVX void store (float* destination) const noexcept { _mm256_storeu_ps (destination, value); }

    friend QUILLFERN_AVX Avx8 operator+ (Avx8 a, Avx8 b) noexcept { return _mm256_add_ps (a.value, b.value); }
    friend QUILLFERN_AVX Avx8 operator- (Avx8 a, Avx8 b) noexcept { return _mm256_sub_ps (a.value, b.value); }
    friend QUILLFERN_AVX Avx8 operator* (Avx8 a, Avx8 b) noexcept { return _mm256_mul_ps (a.value, b.value); }
    friend QUILLFERN_AVX Mask operator<(Avx8 a, Avx8 b) noexcept { return { _mm256_cmp_ps (a.value, b.value, _CMP_LT_OQ) }; }
    friend QUILLFERN_AVX Mask operator> (Avx8 a, Avx8 b) noexcept { return { _mm256_cmp_ps (a.value, b.value, _CMP_GT_OQ) }; }
    friend QUILLFERN_AVX Mask operator<= (Avx8 a, Avx8 b) noexcept { return { _mm256_cmp_ps (a.value, b.value, _CMP_LE_OQ) }; }
};

// The same choices as SSE's: b whenever the comparison fails.
QUILLFERN_AVX inline Avx8 select (Avx8::Mask condition, Avx8 ifTrue, Avx8 ifFalse) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (condition.bits, ifTrue.value), _mm256_andnot_ps (condition.bits, ifFalse.value));
}

QUILLFERN_AVX inline Avx8 absoluteOf (Avx8 value) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), value.value); }

QUILLFERN_AVX inline Avx8 minimumOf (Avx8 a, Avx8 b) noexcept { return _mm256_min_ps (a.value, b.value); }
QUILLFERN_AVX inline Avx8 maximumOf (Avx8 a, Avx8 b) noexcept { return _mm256_max_ps (a.value, b.value); }
#endif

/** Names a lane type for a generic lambda: `[] (int i, auto lanes) { using L = typename decltype (lanes)::Type; }`. */
template <typename Lanes>
struct Tag
{
    using Type = Lanes;
};

/** Runs laneFunction (offset, Tag) over [0, count): four samples at a time with
    Float4 (or Wide's width at a time with Wide), the rest one at a time with float.
*/
template <typename Wide = Float4, typename LaneFunction>
void forEachLane (int count, LaneFunction laneFunction) noexcept
{
    constexpr int width = sizeof (Wide) / sizeof (float);
    int i = 0;

    for (; i + width <= count; i += width)
        laneFunction (i, Tag<Wide> {});

    for (; i < count; ++i)
        laneFunction (i, Tag<float> {});
}

/** Loads one lane type's worth of samples. */
template <typename Lanes>
Lanes load (const float* source) noexcept
{
    if constexpr (std::is_same_v<Lanes, float>)
        return *source;
    else
        return Lanes::load (source);
}

/** Stores one lane type's worth of samples. */
template <typename Lanes>
void store (float* destination, Lanes value) noexcept
{
    if constexpr (std::is_same_v<Lanes, float>)
        *destination = value;
    else
        value.store (destination);
}
} // namespace quillfern::lanes
