#include "FullScaleIntegers.h"

#include "engine/Lanes.h"

#include <juce_core/juce_core.h>

#include <limits>

namespace quillfern
{
namespace
{
// The writers' own rule, sample by sample; a NaN comes out as the low bits of the
// rounding trick that juce::roundToInt plays, so it keeps that path.
inline int toFullScale (float sample) noexcept
{
    const double value = sample;

    if (value <= -1.0)
        return std::numeric_limits<int>::min();

    if (value >= 1.0)
        return std::numeric_limits<int>::max();

    return juce::roundToInt (std::numeric_limits<int>::max() * value);
}
} // namespace

void convertToFullScaleIntegers (const float* source, int* destination, int numSamples) noexcept
{
    int i = 0;

#if QUILLFERN_LANES_SSE2
    // The product of a float and the largest integer is rounded to a double the same way in
    // either width, and converting it rounds to nearest as the trick's addition does. Double
    // and integer lanes, which Lanes.h (float lanes only) does not have: SSE2's own terms.
    const auto scale = _mm_set1_pd ((double) std::numeric_limits<int>::max());
    const auto minusOne = _mm_set1_ps (-1.0f);
    const auto one = _mm_set1_ps (1.0f);
    const auto smallest = _mm_set1_epi32 (std::numeric_limits<int>::min());
    const auto largest = _mm_set1_epi32 (std::numeric_limits<int>::max());

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto samples = _mm_loadu_ps (source + i);

        if (_mm_movemask_ps (_mm_cmpunord_ps (samples, samples)) != 0)
        {
            for (int j = i; j < i + 4; ++j)
                destination[j] = toFullScale (source[j]);

            continue;
        }

        const auto low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (samples), scale));
        const auto high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (samples, samples)), scale));
        auto result = _mm_unpacklo_epi64 (low, high);

        const auto belowRange = _mm_castps_si128 (_mm_cmple_ps (samples, minusOne));
        const auto aboveRange = _mm_castps_si128 (_mm_cmpge_ps (samples, one));
        result = _mm_or_si128 (_mm_andnot_si128 (belowRange, result), _mm_and_si128 (belowRange, smallest));
        result = _mm_or_si128 (_mm_andnot_si128 (aboveRange, result), _mm_and_si128 (aboveRange, largest));

        _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination + i), result);
    }
#endif

    for (; i < numSamples; ++i)
        destination[i] = toFullScale (source[i]);
}
} // namespace quillfern
