#include <gtest/gtest.h>

#include "engine/EffectChain.h"

#include <algorithm>

namespace
{
using namespace quillfern;
} // namespace

// After a block each stage's live amount is its source's last sample times its depth and
// the intensity; a source that is none of X, Y, Z and a depth of 0 give 0. Blocks of one
// chunk and less too, whose signals the next block's first chunk replaces.
TEST (LiveAmounts, eachStageHoldsItsSourceTimesDepthTimesIntensityAtTheBlocksEnd)
{
    EffectChain chain;
    chain.prepare (44100.0, 300);
    chain.reset(); // the smoothers start at their targets
    TrailHistory trail;

    EffectChain::Parameters parameters;
    parameters.speed = 6.0f;
    parameters.intensity = 0.5f;
    parameters.pitch = { 0, 1.0f };
    parameters.filter = { 1, -0.5f };
    parameters.flanger = { 2, 0.25f };
    parameters.level = { 1, 0.0f };
    parameters.pan = { 7, 1.0f };

    for (const auto length : { 300, 300, 300, 64, 64, 40, 40 })
    {
        std::fill (chain.inputLeft(), chain.inputLeft() + length, 0.1f);
        std::fill (chain.inputRight(), chain.inputRight() + length, -0.1f);
        chain.process (parameters, length, 0, true, trail);

        const auto& lorenz = chain.attractor();
        const auto x = std::clamp (0.05f * lorenz.x, -1.0f, 1.0f);
        const auto y = std::clamp (0.036f * lorenz.y, -1.0f, 1.0f);
        const auto z = std::clamp (0.04f * (lorenz.z - 23.5f), -1.0f, 1.0f);
        const auto& live = chain.liveAmounts();

        EXPECT_EQ (live.pitch, x * 1.0f * 0.5f);
        EXPECT_EQ (live.filter, y * -0.5f * 0.5f);
        EXPECT_EQ (live.flanger, z * 0.25f * 0.5f);
        EXPECT_EQ (live.level, 0.0f);
        EXPECT_EQ (live.pan, 0.0f);
        EXPECT_NE (live.pitch, 0.0f);
    }
}
