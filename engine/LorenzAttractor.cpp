#include "engine/LorenzAttractor.h"

#include "engine/Lanes.h"
#include "engine/SupportedSampleRate.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
namespace
{
template <typename Lanes>
Lanes clampUnit (Lanes v) noexcept
{
    v = lanes::minimumOf (Lanes (1.0f), v);     // v > 1 ? 1 : v
    return lanes::maximumOf (Lanes (-1.0f), v); // v < -1 ? -1 : v
}

template <typename Lanes>
void scaleToSignals (Lanes& x, Lanes& y, Lanes& z) noexcept
{
    x = clampUnit (Lanes (0.05f) * x);
    y = clampUnit (Lanes (0.036f) * y);
    z = clampUnit (Lanes (0.04f) * (z - Lanes (23.5f)));
}
} // namespace

// Four at a time, kept out of the stepping loops, whose time goes to the serial chain.
void LorenzAttractor::positionsToSignals (float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    lanes::forEachLane (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto signalX = lanes::load<Lanes> (modulationX + i);
        auto signalY = lanes::load<Lanes> (modulationY + i);
        auto signalZ = lanes::load<Lanes> (modulationZ + i);
        scaleToSignals (signalX, signalY, signalZ);
        lanes::store (modulationX + i, signalX);
        lanes::store (modulationY + i, signalY);
        lanes::store (modulationZ + i, signalZ);
    });
}

void LorenzAttractor::prepare (double sampleRate) noexcept
{
    x = 1.0f;
    y = -1.0f;
    z = 25.0f;
    timeBase = 1.0f / (float) sampleRates::supported (sampleRate);
}

void LorenzAttractor::generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    generateAlongside (speed, nullptr, modulationX, modulationY, modulationZ, numSamples, 0, [] (int) {});
}

void LorenzAttractor::generate (float speed, const float* speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                                int numSamples) noexcept
{
    generateAlongside (speed, speedFactors, modulationX, modulationY, modulationZ, numSamples, 0, [] (int) {});
}

void LorenzAttractor::generateInSubSteps (float dt, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    // Equal sub-steps that add up to the sample's step, so the system still covers Speed
    // units of its time per second of audio.
    const auto steps = (int) std::ceil (dt / maximumStep);
    const auto subStep = dt / (float) steps;
    const auto system = *this;
    Position p { x, y, z };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int k = 0; k < steps; ++k)
            system.step (p, subStep);

        writePosition (p, modulationX, modulationY, modulationZ, i);
    }

    setPosition (p.x, p.y, p.z);
    positionsToSignals (modulationX, modulationY, modulationZ, numSamples);
}

void LorenzAttractor::setPosition (float newX, float newY, float newZ) noexcept
{
    x = newX;
    y = newY;
    z = newZ;
}

void LorenzAttractor::hold (float* modulationX, float* modulationY, float* modulationZ, int numSamples) const noexcept
{
    if (numSamples <= 0)
        return;

    auto sx = x, sy = y, sz = z;
    scaleToSignals (sx, sy, sz);

    std::fill (modulationX, modulationX + numSamples, sx);
    std::fill (modulationY, modulationY + numSamples, sy);
    std::fill (modulationZ, modulationZ + numSamples, sz);
}
} // namespace quillfern
