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
void scaleToSignals (Lanes& x, Lanes& y, Lanes& z, const SignalScale& s) noexcept
{
    x = clampUnit (Lanes (s.x) * x);
    y = clampUnit (Lanes (s.y) * y);
    z = clampUnit (Lanes (s.z) * (z - Lanes (s.zCentre)));
}

template <typename Wide>
void scaleBlock (float* modulationX, float* modulationY, float* modulationZ, int numSamples, SignalScale s) noexcept
{
    lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto signalX = lanes::load<Lanes> (modulationX + i);
        auto signalY = lanes::load<Lanes> (modulationY + i);
        auto signalZ = lanes::load<Lanes> (modulationZ + i);
        scaleToSignals (signalX, signalY, signalZ, s);
        lanes::store (modulationX + i, signalX);
        lanes::store (modulationY + i, signalY);
        lanes::store (modulationZ + i, signalZ);
    });
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void scaleBlockAvx (float* modulationX, float* modulationY, float* modulationZ, int numSamples, SignalScale s) noexcept
{
    scaleBlock<lanes::Avx8> (modulationX, modulationY, modulationZ, numSamples, s);
}
#endif

float between (float from, float to, float t) noexcept
{
    return from + (to - from) * t;
}
} // namespace

// Four at a time, kept out of the stepping loops, whose time goes to the serial chain. A
// glide of the scale moves it sample by sample and ends exactly on its target.
void LorenzAttractor::positionsToSignals (float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    int first = 0;

    for (; first < numSamples && glideRemaining > 0; ++first)
    {
        --glideRemaining;
        ++glideDone;

        if (glideRemaining == 0)
        {
            scale = targetScale;
        }
        else
        {
            const auto t = (float) glideDone / (float) glideLength;
            scale = { between (glideStart.x, targetScale.x, t), between (glideStart.y, targetScale.y, t),
                      between (glideStart.z, targetScale.z, t), between (glideStart.zCentre, targetScale.zCentre, t) };
        }

        scaleToSignals (modulationX[first], modulationY[first], modulationZ[first], scale);
    }

#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        scaleBlockAvx (modulationX + first, modulationY + first, modulationZ + first, numSamples - first, scale);
        return;
    }
#endif

    scaleBlock<lanes::Float4> (modulationX + first, modulationY + first, modulationZ + first, numSamples - first, scale);
}

void LorenzAttractor::setRho (float newRho) noexcept
{
    if (newRho == rho && scaleTaken != 0)
        return;

    rho = newRho;
    targetScale = character::signalScaleFor (newRho);

    if (scaleTaken == 0)
    {
        scaleTaken = 1;
        snapScale();
        return;
    }

    glideStart = scale;
    glideDone = 0;
    glideRemaining = glideLength;
}

void LorenzAttractor::snapScale() noexcept
{
    scale = targetScale;
    glideDone = 0;
    glideRemaining = 0;
}

void LorenzAttractor::prepare (double sampleRate) noexcept
{
    x = 1.0f;
    y = -1.0f;
    z = 25.0f;
    timeBase = 1.0f / (float) sampleRates::supported (sampleRate);
    glideLength = std::max (1, (int) (scaleGlideSeconds * sampleRates::supported (sampleRate)));
    snapScale();
    scaleTaken = 0;
}

void LorenzAttractor::generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept
{
    generateAlongside (speed, (FactorArray*) nullptr, modulationX, modulationY, modulationZ, numSamples, 0, [] (int) {});
}

void LorenzAttractor::generate (float speed, const float* speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                                int numSamples) noexcept
{
    FactorArray factors { speedFactors };
    generateAlongside (speed, speedFactors != nullptr ? &factors : nullptr, modulationX, modulationY, modulationZ, numSamples, 0,
                       [] (int) {});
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
    scaleToSignals (sx, sy, sz, scale);

    std::fill (modulationX, modulationX + numSamples, sx);
    std::fill (modulationY, modulationY + numSamples, sy);
    std::fill (modulationZ, modulationZ + numSamples, sz);
}
} // namespace quillfern
