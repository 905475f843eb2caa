#include <gtest/gtest.h>

#include "engine/ParameterSmoother.h"
#include "support/FloatBits.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using quillfern::ParameterSmoother;

using quillfern::test::bitsOf;

TEST (ParameterSmoother, coefficientIsAFourHertzOnePole)
{
    ParameterSmoother smoother;
    EXPECT_EQ (smoother.coefficient, 0.0f);

    smoother.prepare (44100.0);
    EXPECT_EQ (smoother.coefficient, (float) (1.0 - std::exp (-2.0 * 3.14159265358979323846 / 11025.0)));
    EXPECT_NEAR (smoother.coefficient, 0.000570, 0.000001);
}

TEST (ParameterSmoother, glidesFromZeroAfterConstruction)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);

    std::vector<float> out (8820); // 200 ms
    smoother.process (1.0f, out.data(), (int) out.size());

    EXPECT_EQ (out[0], smoother.coefficient);
    EXPECT_NEAR (out[1754], 1.0f - std::exp (-1.0f), 0.001f); // one time constant, about 40 ms
    EXPECT_GT (out.back(), 0.99f);
    EXPECT_LT (out.back(), 1.0f);

    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GT (out[i], out[i - 1]);

    EXPECT_EQ (smoother.value, out.back());
}

TEST (ParameterSmoother, startsExactlyAtTheTargetAfterReset)
{
    ParameterSmoother smoother;
    smoother.prepare (48000.0);
    smoother.reset();

    std::vector<float> out (64, -9.0f);
    smoother.process (-0.35f, out.data(), 64);

    for (auto v : out)
        ASSERT_EQ (v, -0.35f);

    // Running again: the next change glides.
    smoother.process (0.5f, out.data(), 64);
    EXPECT_GT (out[0], -0.35f);
    EXPECT_LT (out[63], 0.0f);
}

TEST (ParameterSmoother, zeroSampleBlockCompletesAPendingSnap)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);
    smoother.reset();
    smoother.process (0.8f, nullptr, 0);

    EXPECT_EQ (smoother.value, 0.8f);
    EXPECT_EQ (smoother.running, -1);

    // The snap is used up: a new target glides from 0.8.
    float out[4];
    smoother.process (0.0f, out, 4);
    EXPECT_LT (out[0], 0.8f);
    EXPECT_GT (out[3], 0.79f);
}

TEST (ParameterSmoother, prepareKeepsValueAndRunningState)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);
    float out[16];
    smoother.process (1.0f, out, 16);
    const auto value = smoother.value;

    smoother.reset();
    smoother.prepare (96000.0);
    EXPECT_EQ (smoother.value, value);
    EXPECT_EQ (smoother.running, 0);
}
// A glide stops moving a little short of its target, where a step rounds to no change.
// From there the smoother fills instead of stepping; the samples stay those of the plain
// recurrence stepping on for ever.
TEST (ParameterSmoother, aSettledGlideFillsWhatStepsToNoEffectWouldGive)
{
    struct Case
    {
        double rate;
        float from, to;
    };
    const Case cases[] { { 8000.0, 0.0f, 1.0f }, { 44100.0, 1.0f, 0.25f }, { 48000.0, -0.35f, 0.9f }, { 192000.0, 0.01f, -1.0f }, { 384000.0, 1.0f, 0.999f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.from << " to " << c.to);
        ParameterSmoother smoother;
        smoother.prepare (c.rate);
        smoother.reset();
        smoother.process (c.from, nullptr, 0);

        auto expected = c.from;
        std::vector<float> out (512);
        const auto blocks = (int) (2.0 * c.rate / 512.0);

        for (int block = 0; block < blocks; ++block)
        {
            smoother.process (c.to, out.data(), (int) out.size());

            for (size_t i = 0; i < out.size(); ++i)
            {
                expected = (c.to - expected) * smoother.coefficient + expected;
                ASSERT_EQ (bitsOf (out[i]), bitsOf (expected)) << "block " << block << " sample " << i;
            }
        }

        EXPECT_FALSE (smoother.isGliding (c.to)) << "two seconds of a 4 Hz glide have settled";
    }
}

// Smoothers run as a group give each destination what its own process() gives, through
// snaps, held targets, glides that settle, new targets and blocks of every length.
template <size_t count>
void expectGroupGivesEverySmootherItsOwnSamples()
{
    SCOPED_TRACE (testing::Message() << count << " smoothers");
    std::array<ParameterSmoother, count> grouped, alone;

    for (size_t j = 0; j < count; ++j)
    {
        grouped[j].prepare (j < 3 ? 48000.0 : 8000.0); // fast ones settle within the run
        alone[j] = grouped[j];
    }

    std::mt19937 random (7);
    const float choices[] { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.0e-30f };
    std::array<float, count> targets {};
    const int lengths[] { 0, 1, 3, 63, 64, 65, 300, 2048 };
    std::vector<float> groupedOut (count * 2048), aloneOut (2048);

    for (int block = 0; block < 400; ++block)
    {
        const auto length = lengths[random() % std::size (lengths)];

        for (size_t j = 0; j < count; ++j)
        {
            switch (random() % 8)
            {
                case 0: targets[j] = choices[random() % std::size (choices)]; break;
                case 1: targets[j] = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random); break;
                case 2:
                    grouped[j].reset();
                    alone[j].reset();
                    break;
                default: break; // held: most blocks keep their targets, so glides run long enough to settle
            }
        }

        std::array<ParameterSmoother*, count> smoothers;
        std::array<float*, count> destinations;

        for (size_t j = 0; j < count; ++j)
        {
            smoothers[j] = &grouped[j];
            destinations[j] = groupedOut.data() + j * 2048;
        }

        quillfern::processSmoothers (smoothers, targets, destinations, length);

        for (size_t j = 0; j < count; ++j)
        {
            alone[j].process (targets[j], aloneOut.data(), length);

            for (int i = 0; i < length; ++i)
                ASSERT_EQ (bitsOf (destinations[j][i]), bitsOf (aloneOut[(size_t) i])) << "block " << block << " smoother " << j << " sample " << i;

            ASSERT_EQ (bitsOf (grouped[j].value), bitsOf (alone[j].value)) << "block " << block << " smoother " << j;
            ASSERT_EQ (grouped[j].running, alone[j].running);
        }
    }
}

TEST (ParameterSmoother, aGroupOfAnySizeGivesEverySmootherItsOwnSamples)
{
    expectGroupGivesEverySmootherItsOwnSamples<2>();
    expectGroupGivesEverySmootherItsOwnSamples<6>();
    expectGroupGivesEverySmootherItsOwnSamples<7>();
}

// The landing form: the same one-pole, stepped on the distance to the target, which reaches
// the target exactly where the plain form stalls short of it; from the value it was built
// with, and straight to the target after reset().
TEST (ParameterSmoother, theLandingFormFollowsTheSameGlideAndEndsExactlyOnItsTarget)
{
    struct Case
    {
        double rate;
        float from, to, tolerance;
    };
    const Case cases[] { { 44100.0, 1.0f, 0.0f, 1.0e-6f }, { 48000.0, 1.0f, 2.0f, 2.0e-6f }, { 96000.0, 0.25f, 0.7f, 1.0e-6f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.from << " to " << c.to);
        ParameterSmoother landing { c.from }, plain { c.from };
        landing.prepare (c.rate);
        plain.prepare (c.rate);
        EXPECT_EQ (landing.coefficient, ParameterSmoother::coefficientFor (c.rate));

        const auto length = (int) (4.0 * c.rate); // many time constants
        std::vector<float> landed ((size_t) length), stepped ((size_t) length);
        EXPECT_FALSE (landing.fillLanding (c.to, landed.data(), length, c.tolerance));
        plain.process (c.to, stepped.data(), length);

        for (size_t i = 0; i < 4800; ++i)
            ASSERT_NEAR (landed[i], stepped[i], 1.0e-4f) << i; // the two forms round differently

        EXPECT_EQ (landed.back(), c.to);
        EXPECT_NE (stepped.back(), c.to) << "the plain form stalls short of it";

        std::vector<float> held (64, -9.0f);
        EXPECT_TRUE (landing.fillLanding (c.to, held.data(), 64, c.tolerance));
        EXPECT_EQ (held, std::vector<float> (64, c.to));

        landing.reset();
        EXPECT_TRUE (landing.fillLanding (c.from, held.data(), 64, c.tolerance));
        EXPECT_EQ (held, std::vector<float> (64, c.from));
    }
}
} // namespace
