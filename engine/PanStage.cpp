#include "engine/PanStage.h"

#include <emmintrin.h> // SSE2, present on every x86-64 target

namespace quillfern
{
void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept
{
    // The branch follows the sign of a chaotic signal, so it is unpredictable: four lanes
    // compute both sides and pick per lane, with the same operations as the scalar stage.
    const auto choose = [] (__m128 mask, __m128 ifTrue, __m128 ifFalse) { return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse)); };
    const auto one = _mm_set1_ps (1.0f);
    const auto minusOne = _mm_set1_ps (-1.0f);
    const auto zero = _mm_setzero_ps();
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto p = _mm_loadu_ps (positions + i);
        auto q = choose (_mm_cmpgt_ps (p, one), one, p);
        q = choose (_mm_cmplt_ps (q, minusOne), minusOne, q);

        const auto l = _mm_loadu_ps (left + i);
        const auto r = _mm_loadu_ps (right + i);
        const auto towardsLeft = _mm_cmplt_ps (q, zero);
        const auto towardsRight = _mm_cmpgt_ps (q, zero);

        const auto leftIfNegative = _mm_sub_ps (l, _mm_mul_ps (q, r));
        const auto rightIfNegative = _mm_mul_ps (r, _mm_add_ps (one, q));
        const auto leftIfPositive = _mm_mul_ps (l, _mm_sub_ps (one, q));
        const auto rightIfPositive = _mm_add_ps (r, _mm_mul_ps (q, l));

        _mm_storeu_ps (left + i, choose (towardsLeft, leftIfNegative, choose (towardsRight, leftIfPositive, l)));
        _mm_storeu_ps (right + i, choose (towardsLeft, rightIfNegative, choose (towardsRight, rightIfPositive, r)));
    }

    for (; i < numSamples; ++i)
    {
        const auto out = applyPan (StereoSample { left[i], right[i] }, positions[i]);
        left[i] = out.left;
        right[i] = out.right;
    }
}
} // namespace quillfern
