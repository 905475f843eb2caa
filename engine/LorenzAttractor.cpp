#include "engine/LorenzAttractor.h"

#include "engine/SupportedSampleRate.h"

#include <cmath>

namespace quillfern
{
namespace
{
    float clampUnit (float v) noexcept
    {
        v = v > 1.0f ? 1.0f : v;
        return v < -1.0f ? -1.0f : v;
    }
} // namespace

void LorenzAttractor::prepare (double sampleRate) noexcept
{
    x = 1.0f;
    y = -1.0f;
    z = 25.0f;
    timeBase = 1.0f / (float) sampleRates::supported (sampleRate);
}

// One explicit Euler step; every derivative comes from the position before the step.
inline void LorenzAttractor::step (float dt) noexcept
{
    const auto dx = sigma * (y - x);
    const auto dy = x * (rho - z) - y;
    const auto dz = x * y - beta * z;

    x = x + dt * dx;
    y = y + dt * dy;
    z = z + dt * dz;
}

inline void LorenzAttractor::writeSignals (float* modulationX, float* modulationY, float* modulationZ, int index) const noexcept
{
    modulationX[index] = clampUnit (0.05f * x);
    modulationY[index] = clampUnit (0.036f * y);
    modulationZ[index] = clampUnit (0.04f * (z - 23.5f));
}

void LorenzAttractor::generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    const auto dt = timeBase * speed;

    if (dt > maximumStep)
    {
        generateInSubSteps (dt, modulationX, modulationY, modulationZ, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        step (dt);
        writeSignals (modulationX, modulationY, modulationZ, i);
    }
}

void LorenzAttractor::generateInSubSteps (float dt, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    // Equal sub-steps that add up to the sample's step, so the system still covers Speed
    // units of its time per second of audio.
    const auto steps = (int) std::ceil (dt / maximumStep);
    const auto subStep = dt / (float) steps;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int k = 0; k < steps; ++k)
            step (subStep);

        writeSignals (modulationX, modulationY, modulationZ, i);
    }
}

void LorenzAttractor::setPosition (float newX, float newY, float newZ) noexcept
{
    x = newX;
    y = newY;
    z = newZ;
}

void LorenzAttractor::hold (float* modulationX, float* modulationY, float* modulationZ, int numSamples) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
        writeSignals (modulationX, modulationY, modulationZ, i);
}
} // namespace quillfern
