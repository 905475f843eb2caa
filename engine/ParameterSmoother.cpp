#include "engine/ParameterSmoother.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
void ParameterSmoother::prepare (double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    const auto quarterRate = 0.25f * (float) sampleRate;
    coefficient = (float) (1.0 - std::exp (-twoPi / (double) quarterRate));
}

void ParameterSmoother::process (float target, float* destination, int numSamples) noexcept
{
    if (running == 0)
    {
        running = -1;
        value = target;
        std::fill (destination, destination + numSamples, target);
        return;
    }

    if (value == target)
    {
        std::fill (destination, destination + numSamples, value);
        return;
    }

    auto current = value;

    for (int i = 0; i < numSamples; ++i)
    {
        current = (target - current) * coefficient + current;
        destination[i] = current;
    }

    value = current;
}
} // namespace quillfern
