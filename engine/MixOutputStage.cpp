#include "engine/MixOutputStage.h"

#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
namespace
{
    // Samples smoothed at a time into stack buffers, so the stage needs no block buffers.
    constexpr int chunkLength = lanes::chunkLength;

    void mixChannel (const float* dry, float* wet, const float* mixes, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            wet[i] = dry[i] * (1.0f - mixes[i]) + wet[i] * mixes[i];
    }

    void scaleChannel (float* samples, const float* gains, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gains[i];
    }
} // namespace

bool MixOutputStage::Glide::fill (float target, float* destination, int numSamples, float tolerance) noexcept
{
    if (snapPending)
    {
        snapPending = false;
        value = target;
    }

    if (value == target)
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

void MixOutputStage::prepare (double sampleRate) noexcept
{
    // The depths' coefficient: a 4 Hz one-pole.
    constexpr double twoPi = 6.283185307179586476925286766559;
    const auto coefficient = (float) (1.0 - std::exp (-twoPi / (double) (0.25f * (float) sampleRate)));
    mixGlide.coefficient = coefficient;
    gainGlide.coefficient = coefficient;
}

void MixOutputStage::reset() noexcept
{
    mixGlide.snapPending = true;
    gainGlide.snapPending = true;
}

void MixOutputStage::process (const float* dryLeft, const float* dryRight, float* left, float* right,
                              float mix, float gain, int numSamples) noexcept
{
    float mixes[chunkLength];
    float gains[chunkLength];
    auto start = 0;

    do
    {
        const auto n = std::min (chunkLength, numSamples - start);
        const auto mixHeld = mixGlide.fill (mix, mixes, n, 1.0e-6f);
        const auto gainHeld = gainGlide.fill (gain, gains, n, 1.0e-6f * gain);

        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;

        if (mixHeld && mix == 0.0f)
        {
            std::copy (dryLeft + start, dryLeft + start + n, l);

            if (r != nullptr)
                std::copy (dryRight + start, dryRight + start + n, r);
        }
        else if (! (mixHeld && mix == 1.0f))
        {
            mixChannel (dryLeft + start, l, mixes, n);

            if (r != nullptr)
                mixChannel (dryRight + start, r, mixes, n);
        }

        if (! (gainHeld && gain == 1.0f))
        {
            scaleChannel (l, gains, n);

            if (r != nullptr)
                scaleChannel (r, gains, n);
        }

        start += n;
    }
    while (start < numSamples);
}
} // namespace quillfern
