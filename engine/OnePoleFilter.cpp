#include "engine/OnePoleFilter.h"

namespace quillfern
{
void OnePoleFilter::prepare (double sampleRate) noexcept
{
    inverseSampleRate = 1.0f / (float) sampleRate;
    lowestBase = sampleRate <= 10000.0 ? 0.0f : -1.0f;
    stateLeft = 0.0f;
    stateRight = 0.0f;
}
} // namespace quillfern
