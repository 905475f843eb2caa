#include <gtest/gtest.h>

#include "engine/InputLevelEnvelope.h"
#include "support/FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using quillfern::InputLevelEnvelope;

using quillfern::test::bitsOf;

// The levels a stereo input gives, one per sample.
std::vector<float> follow (InputLevelEnvelope& envelope, const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> levels (left.size());
    envelope.process (left.data(), right.data(), levels.data(), (int) left.size());
    return levels;
}

std::vector<float> constant (double seconds, double sampleRate, float value)
{
    return std::vector<float> ((size_t) std::lround (seconds * sampleRate), value);
}

std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> samples ((size_t) numSamples);

    for (auto& s : samples)
        s = uniform (random);

    return samples;
}

// Wired at a Follow of 0 the factor must leave the speed's bits alone, whatever the input
// has done to the level.
TEST (InputLevelEnvelope, followZeroGivesExactlyOneForEveryLevel)
{
    InputLevelEnvelope envelope;
    envelope.prepare (48000.0);
    auto input = noise (48000, 4.0f, 1);
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[200] = std::numeric_limits<float>::infinity();

    for (const auto level : follow (envelope, input, input))
    {
        for (const auto amount : { 0.0f, -0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
            ASSERT_EQ (bitsOf (InputLevelEnvelope::speedFactor (amount, level)), bitsOf (1.0f)) << "level " << level << ", follow " << amount;
    }
}

// Full scale at full Follow runs four times as fast and no louder input goes beyond;
// silence leaves the speed as it is, also at full Follow and after a loud passage.
TEST (InputLevelEnvelope, factorRunsFromOneForSilenceToFourAtFullScale)
{
    InputLevelEnvelope envelope;
    envelope.prepare (44100.0);
    EXPECT_EQ (InputLevelEnvelope::speedFactor (1.0f, envelope.getLevel()), 1.0f);

    for (const auto loudness : { 1.0f, -1.0f, 10.0f, std::numeric_limits<float>::max() })
    {
        envelope.reset();
        const auto levels = follow (envelope, constant (0.2, 44100.0, loudness), constant (0.2, 44100.0, 0.0f));

        for (const auto level : levels)
        {
            ASSERT_LE (level, 1.0f);
            ASSERT_LE (InputLevelEnvelope::speedFactor (1.0f, level), 4.0f);
            ASSERT_LE (InputLevelEnvelope::speedFactor (7.0f, level), 4.0f);
        }

        // The glide settles a few units in the last place short of full scale.
        EXPECT_NEAR (InputLevelEnvelope::speedFactor (1.0f, levels.back()), 4.0f, 1.0e-4f) << loudness;
    }

    EXPECT_EQ (InputLevelEnvelope::speedFactor (1.0f, 1.0f), 4.0f);
    EXPECT_EQ (InputLevelEnvelope::speedFactor (0.5f, 1.0f), 2.5f);
    EXPECT_EQ (InputLevelEnvelope::speedFactor (1.0f, 0.5f), 2.5f);

    // From full scale down to -300 dB takes about 35 release time constants: 5.2 s.
    const auto silence = constant (20.0, 44100.0, 0.0f);
    const auto levels = follow (envelope, silence, silence);
    EXPECT_EQ (levels.back(), 0.0f);
    EXPECT_EQ (InputLevelEnvelope::speedFactor (1.0f, levels.back()), 1.0f);

    for (const auto level : levels)
        ASSERT_TRUE (level == 0.0f || std::isnormal (level)) << level;
}

// A step up covers 63 % of the way in 5 ms, a step down in 150 ms, at every sample rate.
TEST (InputLevelEnvelope, attackAndReleaseTakeTheirTimesAtEveryRate)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        InputLevelEnvelope envelope;
        envelope.prepare (rate);

        const auto attackLevels = follow (envelope, constant (0.1, rate, 0.0f), constant (0.1, rate, 0.5f));
        const auto at = [rate] (const std::vector<float>& levels, double seconds) { return levels[(size_t) std::lround (seconds * rate) - 1]; };

        EXPECT_NEAR (at (attackLevels, 0.005), 0.5 * (1.0 - std::exp (-1.0)), 0.002) << rate;
        EXPECT_NEAR (at (attackLevels, 0.0025), 0.5 * (1.0 - std::exp (-0.5)), 0.002) << rate;
        EXPECT_NEAR (attackLevels.back(), 0.5, 0.0001) << rate;

        const auto releaseLevels = follow (envelope, constant (1.0, rate, 0.0f), constant (1.0, rate, 0.0f));
        EXPECT_NEAR (at (releaseLevels, 0.15), 0.5 * std::exp (-1.0), 0.002) << rate;
        EXPECT_NEAR (at (releaseLevels, 0.45), 0.5 * std::exp (-3.0), 0.002) << rate;
    }
}

// The louder channel sets the level; a mono input has only the left.
TEST (InputLevelEnvelope, followsTheLouderChannel)
{
    const struct
    {
        float left, right;
    } cases[] { { 0.8f, 0.1f }, { 0.1f, -0.8f }, { -0.8f, 0.8f } };

    for (const auto& c : cases)
    {
        InputLevelEnvelope envelope;
        envelope.prepare (48000.0);
        const auto levels = follow (envelope, constant (0.1, 48000.0, c.left), constant (0.1, 48000.0, c.right));
        EXPECT_NEAR (levels.back(), 0.8f, 1.0e-4f) << c.left << ", " << c.right;
    }

    InputLevelEnvelope mono;
    mono.prepare (48000.0);
    const auto left = constant (0.1, 48000.0, -0.3f);
    std::vector<float> levels (left.size());
    mono.process (left.data(), nullptr, levels.data(), (int) left.size());
    EXPECT_NEAR (levels.back(), 0.3f, 1.0e-4f);
}

// Infinity and NaN count as silence, sample for sample, as the processor counts them: the
// level stays finite and falls exactly as it would through silence.
TEST (InputLevelEnvelope, nonFiniteInputCountsAsSilence)
{
    InputLevelEnvelope poisoned, clean;
    poisoned.prepare (44100.0);
    clean.prepare (44100.0);

    auto input = noise (4410, 1.0f, 7);
    auto withBadSamples = input;
    auto withSilence = input;

    for (size_t i = 500; i < withBadSamples.size(); i += 37)
    {
        withBadSamples[i] = (i / 37) % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
            : (i / 37) % 3 == 1               ? std::numeric_limits<float>::infinity()
                                              : -std::numeric_limits<float>::infinity();
        withSilence[i] = 0.0f;
    }

    const auto poisonedLevels = follow (poisoned, withBadSamples, withBadSamples);
    const auto cleanLevels = follow (clean, withSilence, withSilence);

    for (size_t i = 0; i < poisonedLevels.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (poisonedLevels[i])) << i;
        ASSERT_EQ (bitsOf (poisonedLevels[i]), bitsOf (cleanLevels[i])) << i;
    }
}

// After reset (or a new prepare) the level starts from silence, and the same input then
// gives the same bits as in a fresh envelope, however the blocks are cut.
TEST (InputLevelEnvelope, resetStartsAgainFromSilence)
{
    const auto input = noise (9600, 0.9f, 3);

    InputLevelEnvelope fresh;
    fresh.prepare (96000.0);
    const auto expected = follow (fresh, input, input);

    InputLevelEnvelope used;
    used.prepare (96000.0);
    follow (used, constant (0.05, 96000.0, 1.0f), constant (0.05, 96000.0, 1.0f));
    ASSERT_GT (used.getLevel(), 0.9f);
    used.reset();
    EXPECT_EQ (used.getLevel(), 0.0f);
    EXPECT_EQ (InputLevelEnvelope::speedFactor (1.0f, used.getLevel()), 1.0f);

    std::vector<float> levels (input.size());

    for (int start = 0, length = 1; start < (int) input.size(); start += length, length = length * 3 % 1000 + 1)
    {
        const auto n = std::min (length, (int) input.size() - start);
        used.process (input.data() + start, input.data() + start, levels.data() + start, n);
    }

    for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ (bitsOf (levels[i]), bitsOf (expected[i])) << i;

    follow (used, constant (0.05, 96000.0, 1.0f), constant (0.05, 96000.0, 1.0f));
    used.prepare (96000.0);
    EXPECT_EQ (used.getLevel(), 0.0f);
}
} // namespace
