#include "engine/InputLevelEnvelope.h"

#include "engine/Lanes.h"
#include "engine/SupportedSampleRate.h"

#include <cmath>
#include <limits>

namespace quillfern
{
namespace
{
/** The per-sample coefficient of a one-pole whose step response covers 1 - 1/e of the
        way after timeConstant seconds.
    */
float onePoleCoefficient (double timeConstant, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (timeConstant * sampleRate)));
}

/** |sample| up to 1; infinity and NaN count as silence. For one lane or four. */
template <typename Lanes>
Lanes peakOf (Lanes sample) noexcept
{
    const auto magnitude = lanes::absoluteOf (sample);
    const auto finite = lanes::select (magnitude <= Lanes (std::numeric_limits<float>::max()), magnitude, Lanes (0.0f)); // false for NaN
    return lanes::minimumOf (finite, Lanes (1.0f));                                                                      // finite < 1 ? finite : 1
}
} // namespace

void InputLevelEnvelope::prepare (double sampleRate) noexcept
{
    const auto rate = sampleRates::supported (sampleRate);
    attackCoefficient = onePoleCoefficient (attackSeconds, rate);
    releaseCoefficient = onePoleCoefficient (releaseSeconds, rate);
    level = 0.0f;
}

namespace
{
template <typename Wide>
void peaksOf (const float* left, const float* right, float* destination, int numSamples) noexcept
{
    lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto peak = peakOf (lanes::load<Lanes> (left + i));

        if (right != nullptr)
            peak = lanes::maximumOf (peakOf (lanes::load<Lanes> (right + i)), peak); // right > left ? right : left

        lanes::store (destination + i, peak);
    });
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void peaksOfAvx (const float* left, const float* right, float* destination, int numSamples) noexcept
{
    peaksOf<lanes::Avx8> (left, right, destination, numSamples);
}
#endif
} // namespace

void InputLevelEnvelope::findPeaks (const float* left, const float* right, float* destination, int numSamples) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        peaksOfAvx (left, right, destination, numSamples);
        return;
    }
#endif

    peaksOf<lanes::Float4> (left, right, destination, numSamples);
}

void InputLevelEnvelope::process (const float* left, const float* right, float* destination, int numSamples) noexcept
{
    findPeaks (left, right, destination, numSamples);
    auto current = level;

    for (int i = 0; i < numSamples; ++i)
    {
        current = followed<float> (current, destination[i], attackCoefficient, releaseCoefficient);
        destination[i] = current;
    }

    level = current;
}
} // namespace quillfern
