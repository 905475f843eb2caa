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

void processSmoothers (const std::array<ParameterSmoother*, 6>& smoothers, const std::array<float, 6>& targets,
                       const std::array<float*, 6>& destinations, int numSamples) noexcept
{
    constexpr int count = 6;
    std::array<bool, count> gliding {};
    int glidingCount = 0;

    for (int j = 0; j < count; ++j)
    {
        gliding[(size_t) j] = smoothers[(size_t) j]->isGliding (targets[(size_t) j]);
        glidingCount += gliding[(size_t) j] ? 1 : 0;
    }

    // Fills, and a lone glide, need no company.
    for (int j = 0; j < count; ++j)
        if (! gliding[(size_t) j] || glidingCount == 1)
            smoothers[(size_t) j]->process (targets[(size_t) j], destinations[(size_t) j], numSamples);

    if (glidingCount < 2)
        return;

    // Every lane steps; a lane that is not gliding writes into scratch. A glide that settles
    // part-way steps on to no effect, which is what its own loop would write.
    constexpr int chunkLength = 64;
    float scratch[chunkLength];
    float current[count], target[count], coefficient[count];

    for (int j = 0; j < count; ++j)
    {
        current[j] = smoothers[(size_t) j]->value;
        target[j] = targets[(size_t) j];
        coefficient[j] = smoothers[(size_t) j]->coefficient;
    }

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        float* out[count];

        for (int j = 0; j < count; ++j)
            out[j] = gliding[(size_t) j] ? destinations[(size_t) j] + start : scratch;

        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < count; ++j)
            {
                current[j] = ParameterSmoother::step (current[j], target[j], coefficient[j]);
                out[j][i] = current[j];
            }
        }
    }

    for (int j = 0; j < count; ++j)
        if (gliding[(size_t) j])
            smoothers[(size_t) j]->value = current[j];
}
} // namespace quillfern
