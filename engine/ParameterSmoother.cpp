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
    int i = 0;

    for (; i < numSamples && ! hasSettled (current, target); ++i)
    {
        current = step (current, target);
        destination[i] = current;
    }

    std::fill (destination + i, destination + numSamples, current);
    value = current;
}

SmootherGlides::SmootherGlides (const std::array<ParameterSmoother*, count>& smoothers, const std::array<float, count>& targets,
                                const std::array<float*, count>& destinations, int numSamples, float& discard) noexcept
    : group (smoothers)
{
    for (int j = 0; j < count; ++j)
    {
        auto& smoother = *smoothers[(size_t) j];
        const auto glides = smoother.isGliding (targets[(size_t) j]);

        if (! glides)
            smoother.process (targets[(size_t) j], destinations[(size_t) j], numSamples);

        current[j] = smoother.value;
        target[j] = targets[(size_t) j];
        coefficient[j] = smoother.coefficient;
        out[j] = glides ? destinations[(size_t) j] : &discard;
        mask[j] = glides ? -1 : 0;
        gliding = gliding || glides;
    }
}

void SmootherGlides::finish() noexcept
{
    for (int j = 0; j < count; ++j)
        if (mask[j] != 0)
            group[(size_t) j]->value = current[j];
}

void processSmoothers (const std::array<ParameterSmoother*, 6>& smoothers, const std::array<float, 6>& targets,
                       const std::array<float*, 6>& destinations, int numSamples) noexcept
{
    float discard;
    SmootherGlides glides (smoothers, targets, destinations, numSamples, discard);

    if (! glides.any())
        return;

    for (int k = 0; k < numSamples; ++k)
        glides.step (k);

    glides.finish();
}
} // namespace quillfern
