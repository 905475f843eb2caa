#include "engine/OnePoleFilter.h"

#include "engine/SupportedSampleRate.h"

#include <cmath>

namespace quillfern
{
void OnePoleFilter::prepare (double sampleRate) noexcept
{
    inverseSampleRate = 1.0f / (float) sampleRates::supported (sampleRate);
    clear();
}

void OnePoleFilter::clearIfNotFinite() noexcept
{
    if (! (std::isfinite (stateLeft) && std::isfinite (stateRight)))
        clear();
}
} // namespace quillfern
