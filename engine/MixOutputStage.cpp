#include "engine/MixOutputStage.h"

#include "engine/Lanes.h"

#include <algorithm>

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

void MixOutputStage::prepare (double sampleRate) noexcept
{
    mixGlide.prepare (sampleRate);
    gainGlide.prepare (sampleRate);
}

void MixOutputStage::reset() noexcept
{
    mixGlide.reset();
    gainGlide.reset();
}

void MixOutputStage::process (const float* dryLeft, const float* dryRight, float* left, float* right,
                              float mix, float gain, int numSamples) noexcept
{
    float mixes[chunkLength];
    float gains[chunkLength];
    auto start = 0;

    do
    {
        // A value landed on its neutral point (or a mix of 0) needs no values filled in.
        const auto n = std::min (chunkLength, numSamples - start);
        const auto mixHeld = (mixGlide.landedOn (mix) && (mix == 1.0f || mix == 0.0f)) || mixGlide.fillLanding (mix, mixes, n, 1.0e-6f);
        const auto gainHeld = (gainGlide.landedOn (gain) && gain == 1.0f) || gainGlide.fillLanding (gain, gains, n, 1.0e-6f * gain);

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
    } while (start < numSamples);
}
} // namespace quillfern
