#include "engine/InputLevelEnvelope.h"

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

/** |sample| up to 1; infinity and NaN count as silence. */
float peakOf (float sample) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();
    const auto magnitude = std::abs (sample);

    if (! (magnitude <= largest)) // also true for NaN
        return 0.0f;

    return magnitude < 1.0f ? magnitude : 1.0f;
}

constexpr float silentLevel = 1.0e-15f;
} // namespace

void InputLevelEnvelope::prepare (double sampleRate) noexcept
{
    const auto rate = sampleRates::supported (sampleRate);
    attackCoefficient = onePoleCoefficient (attackSeconds, rate);
    releaseCoefficient = onePoleCoefficient (releaseSeconds, rate);
    level = 0.0f;
}

void InputLevelEnvelope::process (const float* left, const float* right, float* destination, int numSamples) noexcept
{
    auto current = level;

    for (int i = 0; i < numSamples; ++i)
    {
        auto peak = peakOf (left[i]);

        if (right != nullptr)
        {
            const auto rightPeak = peakOf (right[i]);
            peak = rightPeak > peak ? rightPeak : peak;
        }

        const auto coefficient = peak > current ? attackCoefficient : releaseCoefficient;
        current = (peak - current) * coefficient + current;

        if (current < silentLevel)
            current = 0.0f;

        destination[i] = current;
    }

    level = current;
}
} // namespace quillfern
