#include <gtest/gtest.h>

#include "engine/FilterStage.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
using quillfern::OnePoleFilter;
using quillfern::processFilterStage;
using quillfern::StereoSample;

// The reference value 1 - (1 - cutoff / sampleRate)^5, in single precision. Tests compare it with
// EXPECT_EQ, so the rounding must match too: it multiplies by the reciprocal of the rate instead
// of dividing, and forms the fifth power as (u2 * u2) * u. Regrouping these operations could
// change the last bit and fail the comparisons.
float fifthPowerLaw (float cutoff, float sampleRate)
{
    const auto u = 1.0f - cutoff * (1.0f / sampleRate);
    const auto u2 = u * u;
    return 1.0f - (u2 * u2) * u;
}

TEST (FilterStage, coefficientsFollowTheFifthPowerLawFrom22050HzUp)
{
    // The lowest rate here still lies above the highest cutoff, so u stays positive: 20000 Hz at
    // 22050 Hz gives u of about 0.093 and a coefficient just under 1.
    for (auto rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        OnePoleFilter filter;
        filter.prepare ((double) rate);

        for (auto cutoff : { 20.0f, 440.0f, 2000.0f, 20000.0f })
            EXPECT_EQ (filter.coefficientFor (cutoff), fifthPowerLaw (cutoff, rate)) << rate << " Hz, cutoff " << cutoff;
    }

    OnePoleFilter filter;
    filter.prepare (44100.0);
    // The same law worked out in double precision, independent of the helper's rounding: u is
    // about 0.5465, its fifth power about 0.0488, and the coefficient about 0.951. A tolerance
    // replaces equality because the filter works in floats.
    const auto u = 1.0 - 20000.0 / 44100.0;
    EXPECT_NEAR (filter.coefficientFor (20000.0f), 1.0 - u * u * u * u * u, 1.0e-6);
}

// Drives the stage with a sine and returns the output's peak over the last half.
float peakGain (float position, float frequency, double rate = 44100.0)
{
    OnePoleFilter lowPass, highPass;
    lowPass.prepare (rate);
    highPass.prepare (rate);

    // One second of samples, whatever the rate.
    const auto samples = (int) rate;
    float peak = 0.0f;

    for (int n = 0; n < samples; ++n)
    {
        const auto in = std::sin (6.2831853f * frequency * (float) n / (float) rate);
        const auto out = processFilterStage (lowPass, highPass, { in, -in }, position);

        // The first half second is left out so that the transient of starting from silent state
        // does not count as gain. The sine has amplitude 1, so the peak can be read directly as
        // the gain. Only the left channel is measured; the right gets the inverted signal.
        if (n > samples / 2)
            peak = std::max (peak, std::abs (out.left));
    }

    return peak;
}

TEST (FilterStage, positionSweepsLowPassDownAndHighPassUp)
{
    // Position 0: 20 Hz to 20 kHz, a mid tone passes.
    EXPECT_NEAR (peakGain (0.0f, 1000.0f), 1.0f, 0.02f);

    // Closing the low-pass cuts highs; at -1 little passes at all.
    EXPECT_LT (peakGain (-0.5f, 8000.0f), 0.5f);
    EXPECT_LT (peakGain (-1.0f, 1000.0f), 0.05f);

    // Opening the high-pass towards 2 kHz cuts lows.
    EXPECT_LT (peakGain (1.0f, 100.0f), 0.1f);
    EXPECT_GT (peakGain (1.0f, 10000.0f), 0.8f);

    // Continuous at 0: either side of it sounds the same.
    EXPECT_NEAR (peakGain (-1.0e-4f, 300.0f), peakGain (1.0e-4f, 300.0f), 1.0e-3f);
}

// Even with the position at 0 the high-pass stays at 20 Hz, so a constant input passes at first
// and is then blocked.
TEST (FilterStage, steadyInputDecaysAtPositionZero)
{
    OnePoleFilter lowPass, highPass;
    lowPass.prepare (44100.0);
    highPass.prepare (44100.0);

    StereoSample out;
    const auto first = processFilterStage (lowPass, highPass, { 1.0f, -1.0f }, 0.0f);
    EXPECT_GT (first.left, 0.9f);

    for (int n = 0; n < 44100; ++n)
        out = processFilterStage (lowPass, highPass, { 1.0f, -1.0f }, 0.0f);

    EXPECT_LT (std::abs (out.left), 1.0e-3f);
    EXPECT_LT (std::abs (out.right), 1.0e-3f);
    // Mirrored inputs must give exactly mirrored outputs, which holds only if both channels go
    // through the same arithmetic.
    EXPECT_EQ (out.left, -out.right);
}

TEST (FilterStage, staysStableAndBoundedAtLowSampleRates)
{
    // At these rates the 20 kHz cutoff exceeds the sample rate, where the bare polynomial would
    // leave 0..1: at 4000 Hz u is -4, its fifth power -1024, and the result 1025.
    for (auto rate : { 4000.0, 8000.0, 10000.0, 11025.0, 16000.0 })
    {
        for (auto position : { -1.0f, -0.3f, 0.0f, 0.4f, 1.0f })
        {
            OnePoleFilter lowPass, highPass;
            lowPass.prepare (rate);
            highPass.prepare (rate);
            unsigned seed = 12345;
            float peak = 0.0f, last = 0.0f;

            for (int n = 0; n < (int) rate * 4; ++n)
            {
                seed = seed * 1664525u + 1013904223u;
                // The unsigned seed wraps modulo 2^32 by definition, so the sequence is the same
                // on every run. Its top 24 bits, 0 to 16777215, fit a float exactly; dividing by
                // 2^23 and subtracting 1 maps them to -1 up to just below 1.
                const auto noise = (float) (seed >> 8) / 8388608.0f - 1.0f;
                const auto in = n < (int) rate * 2 ? noise : 1.0f; // noise, then a steady input
                last = processFilterStage (lowPass, highPass, { in, in }, position).left;
                peak = std::max (peak, std::abs (last));
            }

            ASSERT_LT (peak, 4.0f) << rate << " Hz, position " << position;
            // This also catches a NaN, which the peak check would miss: std::max keeps its first
            // argument when the comparison with a NaN is false, whereas a NaN in `last` fails any
            // less-than.
            EXPECT_LT (std::abs (last), 0.01f) << rate << " Hz, position " << position << ": steady input must die away";
        }
    }

    // At 10 kHz and below a cutoff at or above the sample rate passes the input through.
    OnePoleFilter filter;
    filter.prepare (8000.0);
    // The polynomial would give about 8.59 here, from u = -1.5. The low cutoff on the next line
    // lies far below the rate and still follows the law, at about 0.0124.
    EXPECT_EQ (filter.coefficientFor (20000.0f), 1.0f);
    EXPECT_EQ (filter.coefficientFor (20.0f), fifthPowerLaw (20.0f, 8000.0f));
}

// The two branches meet without a jump: with the cutoff equal to the rate, u is 0 and the
// polynomial itself gives 1.
TEST (FilterStage, everyCoefficientLiesWithinZeroToOneAtEveryRate)
{
    for (auto rate : { 1.0, 100.0, 8000.0, 10000.0, 10001.0, 11025.0, 16000.0, 20000.0, 22049.0, 22050.0, 44100.0, 384000.0 })
    {
        OnePoleFilter filter;
        filter.prepare (rate);

        for (auto position : { -1.0f, -0.5f, -0.1f, 0.0f, 0.3f, 1.0f })
        {
            for (auto cutoff : { quillfern::lowPassCutoff (position), quillfern::highPassCutoff (position) })
            {
                SCOPED_TRACE (::testing::Message() << rate << " Hz, position " << position << ", cutoff " << cutoff);
                const auto coefficient = filter.coefficientFor (cutoff);
                EXPECT_GE (coefficient, 0.0f);
                EXPECT_LE (coefficient, 1.0f);

                // Where the polynomial itself stays within 0..1 it is used unchanged;
                // beyond it the section passes the input straight through.
                if (cutoff <= (float) rate)
                    EXPECT_EQ (coefficient, fifthPowerLaw (cutoff, (float) rate));
                else
                    EXPECT_EQ (coefficient, 1.0f);
            }
        }
    }
}

// Each tone lies below half its rate, such as 5000 Hz against 5512.5 Hz at 11025 Hz. The input
// never exceeds 1, so the limit needs no allowance.
TEST (FilterStage, openFilterDoesNotAmplifyBelow22050Hz)
{
    struct Case
    {
        double rate;
        float frequency;
    };

    // Tones near each rate's Nyquist frequency, where the overshooting low-pass amplified most.
    for (auto c : { Case { 11025.0, 5000.0f }, Case { 10001.0, 4900.0f }, Case { 16000.0, 7000.0f }, Case { 20000.0, 9000.0f } })
        EXPECT_LE (peakGain (0.0f, c.frequency, c.rate), 1.0f) << c.rate << " Hz, tone " << c.frequency;
}

TEST (FilterStage, prepareSilencesTheState)
{
    OnePoleFilter filter;
    filter.prepare (44100.0);
    // Gives the sections something to forget; without it, zero state after the second prepare
    // would prove nothing.
    filter.process (1.0f, -1.0f, 0.5f);
    filter.prepare (48000.0);
    EXPECT_EQ (filter.stateLeft, 0.0f);
    EXPECT_EQ (filter.stateRight, 0.0f);
    EXPECT_EQ (filter.inverseSampleRate, 1.0f / 48000.0f);
}
} // namespace

namespace
{
TEST (FilterStage, blockProcessingMatchesSampleBySample)
{
    for (auto rate : { 8000.0, 44100.0, 192000.0 })
    {
        for (bool stereo : { true, false })
        {
            OnePoleFilter singleLow, singleHigh, blockLow, blockHigh;

            for (auto* f : { &singleLow, &singleHigh, &blockLow, &blockHigh })
                f->prepare (rate);

            unsigned seed = 99;
            const auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (float) (seed >> 8) / 8388608.0f - 1.0f; };
            std::vector<float> left (300), right (300), positions (300);

            // Across and inside the chunks; some blocks at rest, every position a zero of either sign.
            const std::pair<int, bool> blocks[] { { 300, false }, { 1, false }, { 67, true }, { 4, false }, { 130, true }, { 7, true }, { 130, false } };

            for (auto [n, atRest] : blocks)
            {
                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] = next();
                    right[(size_t) i] = next();
                    const auto pick = atRest ? i % 2 : i % 5;
                    positions[(size_t) i] = pick == 0 ? 0.0f : pick == 1 ? -0.0f
                        : pick == 2                                      ? 1.0f
                                                                         : next();
                }

                const auto inLeft = left, inRight = right;
                processFilterStage (blockLow, blockHigh, left.data(), stereo ? right.data() : nullptr, positions.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    const auto expected = processFilterStage (singleLow, singleHigh,
                                                              { inLeft[(size_t) i], stereo ? inRight[(size_t) i] : 0.0f },
                                                              positions[(size_t) i]);
                    ASSERT_EQ (left[(size_t) i], expected.left) << rate << " sample " << i;

                    if (stereo)
                    {
                        ASSERT_EQ (right[(size_t) i], expected.right) << rate << " sample " << i;
                    }
                }
            }
        }
    }
}
// The filter of a chunk sharing its loop with the generator gives both exactly what they give
// one after the other, whichever of the two runs longer, and at rates whose generator takes
// sub-steps.
TEST (FilterStage, filteringWhileGeneratingGivesWhatEachGivesAlone)
{
    struct Case
    {
        double rate;
        int count, generated;
        bool stereo;
    };
    const Case cases[] { { 48000.0, 64, 64, true }, { 48000.0, 64, 0, true }, { 44100.0, 17, 64, true }, { 44100.0, 64, 5, false }, { 1000.0, 40, 40, true }, { 192000.0, 1, 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.count << " filtered, " << c.generated << " generated");
        OnePoleFilter aloneLow, aloneHigh, sharedLow, sharedHigh;

        for (auto* f : { &aloneLow, &aloneHigh, &sharedLow, &sharedHigh })
            f->prepare (c.rate);

        quillfern::LorenzAttractor aloneGenerator, sharedGenerator;
        aloneGenerator.prepare (c.rate);
        sharedGenerator.prepare (c.rate);

        unsigned seed = 5;
        const auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (float) (seed >> 8) / 8388608.0f - 1.0f; };

        for (int round = 0; round < 3; ++round) // the states carry over
        {
            std::vector<float> left ((size_t) c.count), right ((size_t) c.count), positions ((size_t) c.count);

            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = next();
                right[i] = next();
                positions[i] = next();
            }

            auto sharedLeft = left, sharedRight = right;
            auto* aloneRight = c.stereo ? right.data() : nullptr;
            auto* sharedRightData = c.stereo ? sharedRight.data() : nullptr;
            processFilterStage (aloneLow, aloneHigh, left.data(), aloneRight, positions.data(), c.count);

            const auto n = (size_t) c.generated;
            std::vector<float> x (n), y (n), z (n), sx (n), sy (n), sz (n);
            aloneGenerator.generate (7.0f, x.data(), y.data(), z.data(), c.generated);
            processFilterStageWhileGenerating (sharedLow, sharedHigh, sharedLeft.data(), sharedRightData, positions.data(), c.count,
                                               sharedGenerator, 7.0f, nullptr, sx.data(), sy.data(), sz.data(), c.generated);

            ASSERT_EQ (sharedLeft, left);

            if (c.stereo)
            {
                ASSERT_EQ (sharedRight, right);
            }

            ASSERT_EQ (sx, x);
            ASSERT_EQ (sy, y);
            ASSERT_EQ (sz, z);
            ASSERT_EQ (sharedGenerator.x, aloneGenerator.x);
            ASSERT_EQ (sharedLow.stateLeft, aloneLow.stateLeft);
            ASSERT_EQ (sharedHigh.stateRight, aloneHigh.stateRight);
        }
    }
}
} // namespace
