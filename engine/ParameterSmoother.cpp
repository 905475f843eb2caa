#include "engine/ParameterSmoother.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
float ParameterSmoother::coefficientFor (double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    const auto quarterRate = 0.25f * (float) sampleRate;
    return (float) (1.0 - std::exp (-twoPi / (double) quarterRate));
}

void ParameterSmoother::process (float target, float* destination, int numSamples) noexcept
{
    if (running == 0)
    {
        running = -1;
        value = target;

        if (destination != nullptr)
            std::fill (destination, destination + numSamples, target);

        return;
    }

    if (value == target)
    {
        if (destination != nullptr)
            std::fill (destination, destination + numSamples, value);

        return;
    }

    auto current = value;
    int i = 0;

    for (; i < numSamples && ! hasSettled (current, target); ++i)
    {
        current = step (current, target);
        destination[i] = current;
    }

    if (destination != nullptr)
        std::fill (destination + i, destination + numSamples, current);

    value = current;
}

bool ParameterSmoother::fillLanding (float target, float* destination, int numSamples, float tolerance) noexcept
{
    if (landedOn (target))
    {
        std::fill (destination, destination + numSamples, target);
        return true;
    }

    const auto keep = 1.0f - coefficient;
    auto distance = value - target;

    for (int i = 0; i < numSamples; ++i)
    {
        distance *= keep;

        if (std::abs (distance) <= tolerance)
            distance = 0.0f;

        destination[i] = target + distance;
    }

    value = target + distance;
    return false;
}
} // namespace quillfern
