#include "engine/ModulationRouting.h"

#include <emmintrin.h> // SSE2, present on every x86-64 target

namespace quillfern::routing
{
namespace
{
    __m128 choose (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
    }

    const float* pick (int sourceIndex, Signals signals) noexcept
    {
        return sourceIndex == 0 ? signals.x : sourceIndex == 1 ? signals.y : sourceIndex == 2 ? signals.z : nullptr;
    }

    /** Runs vectorAmount over four samples at a time and scalarAmount over the rest; a source
        index outside 0..2 feeds zeros.
    */
    template <typename VectorAmount, typename ScalarAmount>
    void amounts (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples,
                  VectorAmount vectorAmount, ScalarAmount scalarAmount) noexcept
    {
        const auto* source = pick (sourceIndex, signals);
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto s = source != nullptr ? _mm_loadu_ps (source + i) : _mm_setzero_ps();
            _mm_storeu_ps (d + i, vectorAmount (s, _mm_loadu_ps (d + i), _mm_loadu_ps (intensity + i)));
        }

        for (; i < numSamples; ++i)
            d[i] = scalarAmount (source != nullptr ? source[i] : 0.0f, d[i], intensity[i]);
    }

    // shapedForDelay: s^2, minus 1 where the depth is at or below 0.
    __m128 shapedForDelays (__m128 s, __m128 depth) noexcept
    {
        const auto squared = _mm_mul_ps (s, s);
        return choose (_mm_cmple_ps (depth, _mm_setzero_ps()), _mm_sub_ps (squared, _mm_set1_ps (1.0f)), squared);
    }
} // namespace

void pitchDelayTimes (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples,
             [] (__m128 s, __m128 depth, __m128 in)
             {
                 return _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (depth, in), _mm_set1_ps (0.016f)), shapedForDelays (s, depth));
             },
             pitchDelayTime);
}

void flangerDelayTimes (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples,
             [] (__m128 s, __m128 depth, __m128 in)
             {
                 return _mm_mul_ps (shapedForDelays (s, depth), _mm_mul_ps (_mm_mul_ps (depth, in), _mm_set1_ps (0.004f)));
             },
             flangerDelayTime);
}

void levelGains (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples,
             [] (__m128 s, __m128 depth, __m128 in)
             {
                 const auto one = _mm_set1_ps (1.0f);
                 const auto m = _mm_mul_ps (_mm_add_ps (s, one), _mm_set1_ps (0.5f));
                 const auto scaled = _mm_mul_ps (depth, in);
                 const auto dipsAsRising = _mm_sub_ps (one, _mm_mul_ps (scaled, m));
                 const auto dipsAsFalling = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, m), scaled), one);
                 return choose (_mm_cmpgt_ps (depth, _mm_setzero_ps()), dipsAsRising, dipsAsFalling);
             },
             levelGain);
}
} // namespace quillfern::routing
