#include "engine/FilterStage.h"

#include <emmintrin.h> // SSE2, present on every x86-64 target

namespace quillfern
{
namespace
{
    constexpr int chunkLength = 64;

    __m128 choose (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
    }

    // OnePoleFilter::coefficientFor, four lanes at a time, operation for operation.
    __m128 coefficientsFor (__m128 cutoff, __m128 inverseSampleRate) noexcept
    {
        const auto one = _mm_set1_ps (1.0f);
        const auto zero = _mm_setzero_ps();
        auto u = _mm_sub_ps (one, _mm_mul_ps (cutoff, inverseSampleRate));
        u = choose (_mm_cmplt_ps (u, zero), zero, u);
        const auto u2 = _mm_mul_ps (u, u);
        const auto u4 = _mm_mul_ps (u2, u2);
        return _mm_sub_ps (one, _mm_mul_ps (u4, u));
    }

    /** The per-sample cutoffs and coefficients of both sections do not depend on the signal,
        so a chunk's worth is found up front, four lanes at a time, with the scalar stage's
        operations and choices.
    */
    void findCoefficients (const OnePoleFilter& lowPass, const OnePoleFilter& highPass, const float* positions, int count,
                           float* lowCoefficients, float* highCoefficients) noexcept
    {
        const auto zero = _mm_setzero_ps();
        const auto one = _mm_set1_ps (1.0f);
        const auto lowInverse = _mm_set1_ps (lowPass.inverseSampleRate);
        const auto highInverse = _mm_set1_ps (highPass.inverseSampleRate);
        int k = 0;

        for (; k + 4 <= count; k += 4)
        {
            const auto a = _mm_loadu_ps (positions + k);
            const auto positive = _mm_cmpgt_ps (a, zero);
            const auto open = _mm_add_ps (one, a);
            const auto closing = _mm_add_ps (_mm_set1_ps (20.0f), _mm_mul_ps (_mm_set1_ps (19980.0f), _mm_mul_ps (_mm_mul_ps (open, open), open)));
            const auto lowCutoff = choose (positive, _mm_set1_ps (20000.0f), closing);
            const auto b = _mm_and_ps (positive, a);
            const auto highCutoff = _mm_add_ps (_mm_set1_ps (20.0f), _mm_mul_ps (_mm_set1_ps (1980.0f), _mm_mul_ps (b, b)));

            _mm_storeu_ps (lowCoefficients + k, coefficientsFor (lowCutoff, lowInverse));
            _mm_storeu_ps (highCoefficients + k, coefficientsFor (highCutoff, highInverse));
        }

        for (; k < count; ++k)
        {
            lowCoefficients[k] = lowPass.coefficientFor (lowPassCutoff (positions[k]));
            highCoefficients[k] = highPass.coefficientFor (highPassCutoff (positions[k]));
        }
    }
} // namespace

void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept
{
    // Local copies keep the four states in registers; written back at the end.
    auto low = lowPass;
    auto high = highPass;
    float lowCoefficients[chunkLength], highCoefficients[chunkLength];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        findCoefficients (low, high, positions + start, count, lowCoefficients, highCoefficients);
        auto* l = left + start;

        if (right != nullptr)
        {
            auto* r = right + start;

            for (int k = 0; k < count; ++k)
            {
                const auto lowOut = low.process (l[k], r[k], lowCoefficients[k]);
                const auto lowOfLow = high.process (lowOut.left, lowOut.right, highCoefficients[k]);
                l[k] = lowOut.left - lowOfLow.left;
                r[k] = lowOut.right - lowOfLow.right;
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                const auto lowOut = low.process (l[k], 0.0f, lowCoefficients[k]);
                l[k] = lowOut.left - high.process (lowOut.left, 0.0f, highCoefficients[k]).left;
            }
        }
    }

    lowPass = low;
    highPass = high;
}
} // namespace quillfern
