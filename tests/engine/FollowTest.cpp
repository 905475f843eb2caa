#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/EffectChain.h"
#include "engine/LorenzAttractor.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

using InputFunction = std::function<float (int channel, int sample)>;

struct Position
{
    float x, y, z;
    bool operator== (const Position& other) const { return x == other.x && y == other.y && z == other.z; }
};

Position positionOf (const LorenzAttractor& lorenz) { return { lorenz.x, lorenz.y, lorenz.z }; }

EffectChain::Parameters followParameters (float speed, float follow)
{
    EffectChain::Parameters parameters;
    parameters.speed = speed;
    parameters.follow = follow;
    parameters.pitch = { 0, 0.5f };
    parameters.filter = { 1, -0.4f };
    return parameters;
}

/** Runs a stereo chain over totalSamples of input in blocks of blockLength and returns the
    generator's position after each block.
*/
std::vector<Position> runChain (double rate, const EffectChain::Parameters& parameters, const InputFunction& input,
                                int totalSamples, int blockLength)
{
    EffectChain chain;
    chain.prepare (rate, blockLength);
    TrailHistory trail;
    std::vector<Position> positions;

    for (int start = 0; start < totalSamples; start += blockLength)
    {
        const auto n = std::min (blockLength, totalSamples - start);

        for (int i = 0; i < n; ++i)
        {
            chain.inputLeft()[i] = input (0, start + i);
            chain.inputRight()[i] = input (1, start + i);
        }

        chain.process (parameters, n, 0, true, trail);
        positions.push_back (positionOf (chain.attractor()));
    }

    return positions;
}

/** How far the generator travels (the length of its path) over totalSamples of input. */
double pathLength (double rate, float speed, float follow, const InputFunction& input, int totalSamples)
{
    constexpr int blockLength = 4; // short enough that the chord between positions follows the path
    EffectChain chain;
    chain.prepare (rate, blockLength);
    TrailHistory trail;
    auto last = positionOf (chain.attractor());
    double length = 0.0;

    for (int start = 0; start < totalSamples; start += blockLength)
    {
        for (int i = 0; i < blockLength; ++i)
        {
            chain.inputLeft()[i] = input (0, start + i);
            chain.inputRight()[i] = input (1, start + i);
        }

        chain.process (followParameters (speed, follow), blockLength, 0, true, trail);
        const auto now = positionOf (chain.attractor());
        length += std::hypot ((double) now.x - last.x, (double) now.y - last.y, (double) now.z - last.z);
        last = now;
    }

    return length;
}

float noise (int channel, int sample)
{
    // Fixed, full-scale and different on each channel.
    const auto k = (unsigned) (sample * 2 + channel) * 2654435761u;
    return (float) (k >> 8) / (float) (1u << 23) - 1.0f;
}

float silence (int, int) { return 0.0f; }
} // namespace

TEST (Follow, atZeroTheGeneratorRunsAtSpeedWhateverTheInput)
{
    constexpr double rate = 48000.0;
    constexpr int blockLength = 256;
    const auto chain = runChain (rate, followParameters (3.0f, 0.0f), noise, 20 * blockLength, blockLength);

    LorenzAttractor alone;
    alone.prepare (rate);
    std::vector<float> x (blockLength), y (blockLength), z (blockLength);

    for (const auto& position : chain)
    {
        alone.generate (3.0f, x.data(), y.data(), z.data(), blockLength);
        ASSERT_EQ (position, positionOf (alone));
    }
}

// Silence leaves the speed factor at exactly 1, so full Follow moves as no Follow does: for
// true silence and for the samples the processor counts as silence.
TEST (Follow, silenceAtFullFollowMovesBitForBitAsWithoutFollow)
{
    const struct
    {
        const char* name;
        InputFunction input;
    } cases[] = {
        { "zeros", silence },
        { "negative zeros", [] (int, int) { return -0.0f; } },
        { "NaN", [] (int, int) { return std::numeric_limits<float>::quiet_NaN(); } },
        { "infinities", [] (int c, int) { return c == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity(); } },
    };

    for (const auto& c : cases)
        for (const auto rate : { 44100.0, 8000.0 }) // 8 kHz at Speed 10 takes sub-steps
        {
            const auto without = runChain (rate, followParameters (10.0f, 0.0f), c.input, 4000, 500);
            const auto with = runChain (rate, followParameters (10.0f, 1.0f), c.input, 4000, 500);
            EXPECT_EQ (with, without) << c.name << " at " << rate << " Hz";
        }
}

// The path covered in the same time grows with the speed factor 1 + 3 x Follow x level; a
// full-scale input at full Follow (level near 1 after the 5 ms attack) nearly quadruples it.
// The path of a chaotic system covers a steady length per unit of its time only on average:
// over 300 units it holds to about 1 %.
TEST (Follow, aLoudInputRunsTheGeneratorFasterUpToFourTimes)
{
    const auto fullScale = [] (int, int) { return 1.0f; };

    const struct
    {
        double rate;
        float speed, follow, expectedRatio;
    } cases[] = {
        { 48000.0, 10.0f, 1.0f, 4.0f },
        { 48000.0, 10.0f, 0.5f, 2.5f },
        { 8000.0, 10.0f, 1.0f, 4.0f }, // four times Speed 10 at 8 kHz: each sample in sub-steps
    };

    for (const auto& c : cases)
    {
        const auto samples = (int) (c.rate * 300.0 / c.speed); // 300 units of the generator's own time at Speed
        const auto quiet = pathLength (c.rate, c.speed, c.follow, silence, samples);
        const auto loud = pathLength (c.rate, c.speed, c.follow, fullScale, samples);
        const auto ratio = loud / quiet;

        EXPECT_GT (ratio, c.expectedRatio * 0.94) << c.rate << " Hz, Follow " << c.follow;
        EXPECT_LT (ratio, c.expectedRatio * 1.06) << c.rate << " Hz, Follow " << c.follow;
    }
}

// The level counts full scale and above as 1, so a hot input speeds the generator up no
// further than a full-scale one.
TEST (Follow, anInputAboveFullScaleDrivesTheGeneratorAsFullScaleDoes)
{
    const auto hot = [] (int c, int i) { return (i / 100) % 2 == 0 ? (c == 0 ? 8.0f : -30.0f) : 0.25f; };
    const auto full = [] (int c, int i) { return (i / 100) % 2 == 0 ? (c == 0 ? 1.0f : -1.0f) : 0.25f; };

    EXPECT_EQ (runChain (44100.0, followParameters (5.0f, 1.0f), hot, 6000, 300),
               runChain (44100.0, followParameters (5.0f, 1.0f), full, 6000, 300));
}

// The factor is taken per sample, so the motion does not depend on how the audio is cut
// into blocks.
TEST (Follow, theMotionIsTheSameForAnyBlockLength)
{
    constexpr int total = 64 * 111;
    const auto motion = [] (int blockLength) { return runChain (44100.0, followParameters (4.0f, 0.7f), noise, total, blockLength).back(); };
    const auto reference = motion (512);

    for (const auto blockLength : { 1, 37, 64, 100, 4096 })
        EXPECT_EQ (motion (blockLength), reference) << blockLength;
}

// Through the processor: two instances given the same input render the same output, which
// differs from the output without Follow.
TEST (Follow, twoProcessorsWithTheSameInputRenderTheSameAndFollowIsHeard)
{
    const auto render = [] (float follow) {
        auto processor = makePrepared (48000.0, 512);
        setPlain (*processor, kParameter_Speed, 4.0f);
        setPlain (*processor, kParameter_PitchDepth, 80.0f);
        setPlain (*processor, kParameter_FilterDepth, -60.0f);
        setPlain (*processor, kParameter_Follow, follow);
        processor->reset();
        juce::MidiBuffer midi;
        std::vector<float> output;

        for (int block = 0; block < 40; ++block)
        {
            auto buffer = makeNoise (2, 512, block);
            processor->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            output.insert (output.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
        }

        return output;
    };

    const auto followed = render (100.0f);
    EXPECT_EQ (render (100.0f), followed);
    EXPECT_NE (render (0.0f), followed);
}
