#include <gtest/gtest.h>

#include "engine/ModulationRouting.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
namespace routing = quillfern::routing;

TEST (ModulationRouting, sourceIndexPicksASignalAndAnythingElseIsSilence)
{
    EXPECT_EQ (routing::selectSource (0, 0.1f, 0.2f, 0.3f), 0.1f);
    EXPECT_EQ (routing::selectSource (1, 0.1f, 0.2f, 0.3f), 0.2f);
    EXPECT_EQ (routing::selectSource (2, 0.1f, 0.2f, 0.3f), 0.3f);
    EXPECT_EQ (routing::selectSource (3, 0.1f, 0.2f, 0.3f), 0.0f);
    EXPECT_EQ (routing::selectSource (-1, 0.1f, 0.2f, 0.3f), 0.0f);
}

TEST (ModulationRouting, zeroDepthOrZeroIntensityLeavesEveryStageAlone)
{
    for (auto s : { -1.0f, -0.4f, 0.0f, 0.7f, 1.0f })
    {
        // Each pair is a depth and an intensity: no depth at full intensity, then full depth of
        // either sign at no intensity. Neutral means 0 for delays and positions but 1 for the
        // level, which is a gain.
        for (auto [depth, intensity] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f }, std::pair { -1.0f, 0.0f } })
        {
            EXPECT_EQ (routing::pitchDelayTime (s, depth, intensity), 0.0f);
            EXPECT_EQ (routing::filterPosition (s, depth, intensity), 0.0f);
            EXPECT_EQ (routing::flangerDelayTime (s, depth, intensity), 0.0f);
            EXPECT_EQ (routing::levelGain (s, depth, intensity), 1.0f);
            EXPECT_EQ (routing::panPosition (s, depth, intensity), 0.0f);
        }
    }
}

TEST (ModulationRouting, delayExtremes)
{
    struct Case
    {
        float s, depth, pitch, flanger;
    };

    const Case cases[] {
        { 0.0f, -1.0f, 0.016f, 0.004f }, // negative depth: longest with the source at 0
        { 1.0f, -1.0f, 0.0f, 0.0f },     // and none at the extremes
        { -1.0f, -1.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 0.016f, 0.004f }, // positive depth: longest at the extremes
        { -1.0f, 1.0f, 0.016f, 0.004f },
        { 0.0f, 1.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (routing::pitchDelayTime (c.s, c.depth, 1.0f), c.pitch) << c.s << " " << c.depth;
        EXPECT_FLOAT_EQ (routing::flangerDelayTime (c.s, c.depth, 1.0f), c.flanger) << c.s << " " << c.depth;
    }
}

TEST (ModulationRouting, levelSilencesAtTheMatchingExtreme)
{
    EXPECT_EQ (routing::levelGain (1.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ (routing::levelGain (-1.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ (routing::levelGain (-1.0f, -1.0f, 1.0f), 0.0f);
    EXPECT_EQ (routing::levelGain (1.0f, -1.0f, 1.0f), 1.0f);
    // With the source midway and intensity at half, a quarter of the level goes: 1 - 0.5 * 0.5 =
    // 0.75.
    EXPECT_EQ (routing::levelGain (0.0f, 1.0f, 0.5f), 0.75f);
}

TEST (ModulationRouting, everyAmountStaysInItsRange)
{
    // Whole-number counters make the grid hit -1, 0 and 1 exactly, where the bounds are reached;
    // adding up float steps could miss them. The 41 sources, 21 depths and 11 intensities give
    // 9471 combinations.
    for (int si = -20; si <= 20; ++si)
        for (int di = -10; di <= 10; ++di)
            for (int ii = 0; ii <= 10; ++ii)
            {
                const auto s = (float) si / 20.0f, d = (float) di / 10.0f, in = (float) ii / 10.0f;
                const auto pitch = routing::pitchDelayTime (s, d, in);
                const auto flanger = routing::flangerDelayTime (s, d, in);
                const auto gain = routing::levelGain (s, d, in);

                ASSERT_GE (pitch, 0.0f);
                ASSERT_LE (pitch, 0.016f);
                ASSERT_GE (flanger, 0.0f);
                ASSERT_LE (flanger, 0.004f);
                ASSERT_GE (gain, 0.0f);
                ASSERT_LE (gain, 1.0f);
                ASSERT_LE (std::abs (routing::filterPosition (s, d, in)), 1.0f);
                ASSERT_LE (std::abs (routing::panPosition (s, d, in)), 1.0f);
            }
}
} // namespace

namespace
{
TEST (ModulationRouting, blockAmountsMatchTheSampleFormulas)
{
    std::vector<float> x, y, z, intensity, depth;

    for (int i = 0; i < 103; ++i)
    {
        x.push_back (std::sin ((float) i * 0.37f));
        y.push_back (i % 9 == 0 ? 0.0f : std::cos ((float) i * 0.91f));
        z.push_back (i % 7 == 0 ? 1.0f : -std::sin ((float) i * 0.13f));
        intensity.push_back ((float) (i % 11) / 10.0f);
        const auto pick = i % 5;
        depth.push_back (pick == 0 ? 0.0f : pick == 1 ? -0.0f
                                                      : std::sin ((float) i * 1.7f));
    }

    const routing::Signals signals { x.data(), y.data(), z.data() };
    using Block = void (*) (float*, int, routing::Signals, routing::Smoothed, routing::Smoothed, int) noexcept;
    using Sample = float (*) (float, float, float) noexcept;
    const std::pair<Block, Sample> stages[] { { routing::pitchDelayTimes, routing::pitchDelayTime },
                                              { routing::filterPositions, routing::filterPosition },
                                              { routing::flangerDelayTimes, routing::flangerDelayTime },
                                              { routing::levelGains, routing::levelGain },
                                              { routing::panPositions, routing::panPosition } };

    // Depth and Intensity per sample, or held (depth held at either zero and either sign).
    struct Holding
    {
        bool depth, intensity;
        float heldDepth, heldIntensity;
    };
    const Holding holdings[] { { false, false, 0.0f, 0.0f }, { true, false, -0.0f, 0.0f }, { true, false, 0.7f, 0.0f }, { false, true, 0.0f, 1.0f }, { true, true, 0.0f, 1.0f }, { true, true, -0.3f, 0.4f } };

    for (const auto& [block, sample] : stages)
    {
        for (const auto& h : holdings)
        {
            for (int source : { 0, 1, 2, 3 })
            {
                auto amounts = depth;
                const routing::Smoothed depths { h.depth ? nullptr : amounts.data(), h.heldDepth };
                const routing::Smoothed intensities { h.intensity ? nullptr : intensity.data(), h.heldIntensity };
                block (amounts.data(), source, signals, depths, intensities, (int) amounts.size()); // in place

                for (size_t i = 0; i < amounts.size(); ++i)
                {
                    const auto expected = sample (routing::selectSource (source, x[i], y[i], z[i]), h.depth ? h.heldDepth : depth[i],
                                                  h.intensity ? h.heldIntensity : intensity[i]);
                    ASSERT_EQ (std::memcmp (&amounts[i], &expected, sizeof (float)), 0)
                        << "source " << source << " sample " << i << ": " << amounts[i] << " vs " << expected;
                }
            }
        }
    }
}
} // namespace
