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
        v = lanes::minimumOf (Lanes (1.0f), v);   // v > 1 ? 1 : v
        return lanes::maximumOf (Lanes (-1.0f), v); // v < -1 ? -1 : v
    }

    template <typename Lanes>
    void scaleToSignals (Lanes& x, Lanes& y, Lanes& z) noexcept
    {
        x = clampUnit (Lanes (0.05f) * x);
        y = clampUnit (Lanes (0.036f) * y);
        z = clampUnit (Lanes (0.04f) * (z - Lanes (23.5f)));
    }

    /** Turns positions written into the three arrays into the control signals, in place,
        four at a time: kept out of the stepping loops, whose time goes to the serial chain.
    */
    void positionsToSignals (float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
    {
        lanes::forEachLane (numSamples, [=] (int i, auto tag)
                            {
                                using Lanes = typename decltype (tag)::Type;
                                auto x = lanes::load<Lanes> (modulationX + i);
                                auto y = lanes::load<Lanes> (modulationY + i);
                                auto z = lanes::load<Lanes> (modulationZ + i);
                                scaleToSignals (x, y, z);
                                lanes::store (modulationX + i, x);
                                lanes::store (modulationY + i, y);
                                lanes::store (modulationZ + i, z);
                            });
    }
} // namespace

void LorenzAttractor::prepare (double sampleRate) noexcept
{
    x = 1.0f;
    y = -1.0f;
    z = 25.0f;
    timeBase = 1.0f / (float) sampleRates::supported (sampleRate);
}

struct LorenzAttractor::Position
{
    float x, y, z;
};

// One explicit Euler step; every derivative comes from the position before the step. The
// loops below run it on local copies of the position and of the system: the output arrays
// could alias the members, which would otherwise be stored and reloaded at every step.
inline void LorenzAttractor::step (Position& p, float dt) const noexcept
{
    const auto dx = sigma * (p.y - p.x);
    const auto dy = p.x * (rho - p.z) - p.y;
    const auto dz = p.x * p.y - beta * p.z;

    p.x = p.x + dt * dx;
    p.y = p.y + dt * dy;
    p.z = p.z + dt * dz;
}

inline void LorenzAttractor::writePosition (const Position& p, float* modulationX, float* modulationY, float* modulationZ, int index) noexcept
{
    modulationX[index] = p.x;
    modulationY[index] = p.y;
    modulationZ[index] = p.z;
}

void LorenzAttractor::generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    const auto dt = timeBase * speed;

    if (dt > maximumStep)
    {
        generateInSubSteps (dt, modulationX, modulationY, modulationZ, numSamples);
        return;
    }

    const auto system = *this;
    Position p { x, y, z };

    for (int i = 0; i < numSamples; ++i)
    {
        system.step (p, dt);
        writePosition (p, modulationX, modulationY, modulationZ, i);
    }

    setPosition (p.x, p.y, p.z);
    positionsToSignals (modulationX, modulationY, modulationZ, numSamples);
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
    auto sx = x, sy = y, sz = z;
    scaleToSignals (sx, sy, sz);

    std::fill (modulationX, modulationX + numSamples, sx);
    std::fill (modulationY, modulationY + numSamples, sy);
    std::fill (modulationZ, modulationZ + numSamples, sz);
}
} // namespace quillfern
