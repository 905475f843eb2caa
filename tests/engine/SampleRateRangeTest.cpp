#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/LorenzAttractor.h"
#include "engine/OnePoleFilter.h"
#include "engine/StereoDelayLine.h"
#include "engine/SupportedSampleRate.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

// Every rate from nothing up to real ones, and what a confused host may announce.
const double announcedRates[] { 0.0, 1.0, 2.0, 3.0, 10.0, 49.0, 50.0, 99.0, 100.0, 395.0, 1000.0, 4000.0,
                                8000.0, 44100.0, 384000.0, -44100.0, notANumber, infinity, -infinity, 1.0e300 };

TEST (SampleRateRange, processorRunsFiniteAtEveryAnnouncedRate)
{
    for (auto rate : announcedRates)
    {
        for (auto speed : { 10.0f, 0.1f })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, speed " << speed);
            auto processor = makePrepared (rate, 256);
            setPlain (*processor, kParameter_Speed, speed);

            for (auto* id : { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                              &kParameter_LevelDepth, &kParameter_PanDepth })
                setPlain (*processor, *id, id == &kParameter_FilterDepth ? 100.0f : -100.0f);

            juce::MidiBuffer midi;

            // 40 blocks: at 395 Hz and Speed 10 about 260 time units of the attractor.
            for (int block = 0; block < 40; ++block)
            {
                auto buffer = makeNoise (2, 256, block);
                processor->processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block << " channel " << c << " sample " << i;
            }

            std::vector<float> x ((size_t) kTrailLength), y ((size_t) kTrailLength), z ((size_t) kTrailLength);
            processor->trail.copyTo (x.data(), y.data(), z.data());

            for (size_t i = 0; i < x.size(); ++i)
                for (auto v : { x[i], y[i], z[i] })
                    ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "trail point " << i << ": " << v;
        }
    }
}

TEST (SampleRateRange, generatorStaysOnTheAttractorAtEveryRate)
{
    for (auto rate : announcedRates)
    {
        for (auto speed : { 10.0f, 0.1f })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, speed " << speed);
            LorenzAttractor lorenz;
            lorenz.prepare (rate);
            std::vector<float> x (500), y (500), z (500);

            // 4000 samples: at 395 Hz and Speed 10 about 100 time units.
            for (int block = 0; block < 8; ++block)
            {
                lorenz.generate (speed, x.data(), y.data(), z.data(), 500);

                for (size_t i = 0; i < x.size(); ++i)
                    for (auto v : { x[i], y[i], z[i] })
                        ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << "block " << block << " sample " << i << ": " << v;

                // The attractor lies within about |x| < 25, |y| < 30, 0 < z < 55.
                ASSERT_LT (std::abs (lorenz.x), 40.0f) << "block " << block;
                ASSERT_LT (std::abs (lorenz.y), 40.0f) << "block " << block;
                ASSERT_TRUE (lorenz.z > -10.0f && lorenz.z < 70.0f) << "block " << block << ": z " << lorenz.z;
            }
        }
    }
}

// A long step is split, not shortened: at 100 Hz and Speed 10 the generator follows the
// path that 8 kHz traces with its single steps, 80 of them per sample at 100 Hz.
TEST (SampleRateRange, subStepsKeepTheSetSpeed)
{
    LorenzAttractor slow, reference;
    slow.prepare (100.0);
    reference.prepare (8000.0);
    std::vector<float> x (80), y (80), z (80);
    float sx, sy, sz, largest = 0.0f;

    // 6 samples at 100 Hz: 0.6 time units, the first swing out to the attractor's edge
    // (X about -0.76). Euler's error grows quickly after that, whatever the rate; before
    // it, a generator running slower or faster would be far off.
    for (int n = 0; n < 6; ++n)
    {
        slow.generate (10.0f, &sx, &sy, &sz, 1);
        reference.generate (10.0f, x.data(), y.data(), z.data(), 80);
        largest = std::max ({ largest, std::abs (sx - x.back()), std::abs (sy - y.back()), std::abs (sz - z.back()) });
    }

    EXPECT_LT (largest, 0.015f);
}

// From 8 kHz up, even at the highest Speed, one plain Euler step per sample, as always.
TEST (SampleRateRange, realRatesTakeOneStepPerSample)
{
    for (auto rate : { 8000.0, 11025.0, 44100.0, 384000.0 })
    {
        LorenzAttractor lorenz;
        lorenz.prepare (rate);
        const auto dt = (1.0f / (float) rate) * 10.0f;
        float x = 1.0f, y = -1.0f, z = 25.0f;
        std::vector<float> mx (4000), my (4000), mz (4000);
        lorenz.generate (10.0f, mx.data(), my.data(), mz.data(), 4000);

        for (int n = 0; n < 4000; ++n)
        {
            const auto dx = 10.0f * (y - x);
            const auto dy = x * (28.0f - z) - y;
            const auto dz = x * y - 2.666667f * z;
            x = x + dt * dx;
            y = y + dt * dy;
            z = z + dt * dz;
        }

        EXPECT_EQ (lorenz.x, x) << rate;
        EXPECT_EQ (lorenz.y, y) << rate;
        EXPECT_EQ (lorenz.z, z) << rate;
    }
}

TEST (SampleRateRange, unusableRatesRunAsTheNearestSupportedOne)
{
    struct Case
    {
        double announced, used;
    };

    for (auto c : { Case { 0.0, 1.0 }, Case { -48000.0, 1.0 }, Case { notANumber, 1.0 }, Case { -infinity, 1.0 },
                    Case { 0.5, 1.0 }, Case { 1.0, 1.0 }, Case { 44100.0, 44100.0 }, Case { 1.0e7, 1.0e7 },
                    Case { 1.0e300, 1.0e7 }, Case { infinity, 1.0e7 } })
    {
        SCOPED_TRACE (c.announced);
        EXPECT_EQ (sampleRates::supported (c.announced), c.used);

        StereoDelayLine line (0.02f);
        line.prepare (c.announced);
        EXPECT_EQ (line.sampleRate, (float) c.used);

        OnePoleFilter filter;
        filter.prepare (c.announced);
        EXPECT_EQ (filter.inverseSampleRate, 1.0f / (float) c.used);
    }
}

TEST (SampleRateRange, ringsHoldTheInterpolatorsFourTapsAtLowRates)
{
    struct Case
    {
        double rate;
        int capacity;
    };

    for (auto c : { Case { 0.0, 4 }, Case { 1.0, 4 }, Case { 49.0, 4 }, Case { 50.0, 4 }, Case { 99.0, 4 },
                    Case { 200.0, 4 }, Case { 1000.0, 20 }, Case { 8000.0, 160 } })
    {
        SCOPED_TRACE (c.rate);
        StereoDelayLine line (0.02f);
        line.prepare (c.rate);
        ASSERT_EQ (line.capacity, c.capacity);
        ASSERT_EQ ((int) line.ring.size(), StereoDelayLine::ringFloats (c.capacity));

        // Every delay the stages ask for, and beyond, through both paths.
        std::vector<float> in (300), times (300), out (300);

        for (size_t i = 0; i < in.size(); ++i)
        {
            in[i] = (float) (i % 7) - 3.0f;
            times[i] = (float) (i % 5) * 0.005f;
        }

        line.process (in.data(), in.data(), out.data(), out.data(), times.data(), 300);

        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out[i])) << i;
            ASSERT_TRUE (std::isfinite (line.process (in[i], -in[i], times[i]).left)) << i;
        }

        // A delay of 0 still returns the input itself.
        EXPECT_EQ (line.process (2.5f, -2.5f, 0.0f).left, 2.5f);
    }
}
} // namespace
