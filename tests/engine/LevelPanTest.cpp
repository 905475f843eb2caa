#include <gtest/gtest.h>

#include "engine/LevelStage.h"
#include "engine/PanStage.h"

#include <cmath>
#include <vector>

namespace
{
using quillfern::applyLevel;
using quillfern::applyPan;
using quillfern::flangerMix;
using quillfern::StereoSample;

TEST (LevelStage, unityGainGivesTheFlangersEqualMixAndZeroGainSilences)
{
    // Zero flanger delay: the equal mix of the filter output and its copy is the output itself.
    const StereoSample filter { 0.3f, -0.77f };
    const auto out = flangerMix (filter, filter, 1.0f);
    EXPECT_EQ (out.left, filter.left);
    EXPECT_EQ (out.right, filter.right);
    EXPECT_EQ (flangerMix (filter.left, filter.left, 1.0f), filter.left);
    EXPECT_EQ (flangerMix (0.5f, -0.25f, 1.0f), 0.125f);

    const auto silent = flangerMix ({ 1.5f, -2.0f }, { 0.25f, 0.5f }, 0.0f);

    for (auto position : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        const auto panned = applyPan (silent, position);
        EXPECT_EQ (panned.left, 0.0f);
        EXPECT_EQ (panned.right, 0.0f);
    }

    const auto half = flangerMix ({ 1.0f, -1.0f }, { 0.0f, 0.0f }, 0.5f);
    EXPECT_EQ (half.left, 0.25f);
    EXPECT_EQ (half.right, -0.25f);

    // The block form gives the same per sample, the right channel only when there is one.
    float left[] { 1.0f, 0.5f, -0.75f }, right[] { -1.0f, 0.25f, 2.0f };
    const float delayedLeft[] { 0.0f, 0.5f, 0.25f }, delayedRight[] { 1.0f, -0.25f, 2.0f };
    const float gains[] { 0.5f, 1.0f, 3.0f };
    applyLevel (left, right, delayedLeft, delayedRight, gains, 3);
    EXPECT_EQ (std::vector<float> (left, left + 3), (std::vector<float> { 0.25f, 0.5f, -0.75f }));
    EXPECT_EQ (std::vector<float> (right, right + 3), (std::vector<float> { 0.0f, 0.0f, 6.0f }));

    float mono[] { 1.0f };
    applyLevel (mono, nullptr, delayedLeft, nullptr, gains, 1);
    EXPECT_EQ (mono[0], 0.25f);
}

TEST (PanStage, keepsTheSumOfBothChannelsForEveryPosition)
{
    const StereoSample inputs[] { { 0.8f, -0.3f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { -0.6f, -0.6f } };

    for (auto in : inputs)
    {
        for (int step = -120; step <= 120; ++step)
        {
            const auto position = (float) step / 100.0f; // beyond -1..1 as well
            const auto out = applyPan (in, position);
            ASSERT_NEAR (out.left + out.right, in.left + in.right, 1.0e-6f) << position;
        }
    }
}

TEST (PanStage, extremesMoveOneChannelIntoTheOther)
{
    struct Case
    {
        StereoSample in;
        float position;
        StereoSample expected;
    };

    const Case cases[] {
        { { 0.7f, 0.0f }, 1.0f, { 0.0f, 0.7f } },
        { { 0.0f, 0.7f }, -1.0f, { 0.7f, 0.0f } },
        { { 0.5f, 0.25f }, 1.0f, { 0.0f, 0.75f } },
        { { 0.5f, 0.25f }, -1.0f, { 0.75f, 0.0f } },
        { { 0.5f, 0.25f }, 0.0f, { 0.5f, 0.25f } },
        { { 0.5f, 0.25f }, 0.5f, { 0.25f, 0.5f } },
        { { 0.5f, 0.25f }, -0.5f, { 0.625f, 0.125f } },
        { { 0.5f, 0.25f }, 3.0f, { 0.0f, 0.75f } },  // outside the range acts as 1
        { { 0.5f, 0.25f }, -3.0f, { 0.75f, 0.0f } }, // and as -1
    };

    for (const auto& c : cases)
    {
        const auto out = applyPan (c.in, c.position);
        EXPECT_EQ (out.left, c.expected.left) << c.position;
        EXPECT_EQ (out.right, c.expected.right) << c.position;
    }
}
} // namespace

namespace
{
TEST (PanStage, blockProcessingMatchesSampleBySample)
{
    std::vector<float> left, right, positions;

    for (int i = 0; i < 103; ++i)
    {
        left.push_back (std::sin ((float) i * 0.7f));
        right.push_back (std::cos ((float) i * 1.3f));
        const auto pick = i % 6;
        positions.push_back (pick == 0 ? 0.0f : pick == 1 ? -0.0f
                                 : pick == 2              ? 1.5f
                                 : pick == 3              ? -1.5f
                                                          : std::sin ((float) i));
    }

    auto blockLeft = left, blockRight = right;
    applyPan (blockLeft.data(), blockRight.data(), positions.data(), (int) positions.size());

    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto expected = applyPan (StereoSample { left[i], right[i] }, positions[i]);
        ASSERT_EQ (blockLeft[i], expected.left) << i;
        ASSERT_EQ (blockRight[i], expected.right) << i;
    }
}
} // namespace
