#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "processor/ParameterIds.h"

#include <cmath>
#include <limits>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

constexpr int blockSize = 256;
constexpr double rate = 44100.0;
constexpr int burstStart = 3000;

void setBusy (QuillfernTemplateAudioProcessor& processor)
{
    setPlain (processor, kParameter_Speed, 6.0f);

    for (auto* id : { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                      &kParameter_LevelDepth, &kParameter_PanDepth })
        setPlain (processor, *id, id == &kParameter_PitchDepth ? -70.0f : 60.0f);
}

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
{
    const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto processor = makePrepared (rate, blockSize, layout, layout);
    setBusy (*processor);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        std::min (blockSize, input.getNumSamples() - start));
        processor->processBlock (block, midi);
    }

    return output;
}

struct Burst
{
    const char* name;
    float value;
    int length;
    bool bothChannels;
    int channels;
};

juce::AudioBuffer<float> withBurst (const juce::AudioBuffer<float>& clean, const Burst& burst, float value)
{
    auto input = clean;

    for (int c = 0; c < (burst.bothChannels ? clean.getNumChannels() : 1); ++c)
        for (int i = burstStart; i < burstStart + burst.length; ++i)
            input.setSample (c, i, value);

    return input;
}

void expectAllFinite (const juce::AudioBuffer<float>& output)
{
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << " sample " << i;
}

// An infinite or NaN sample is taken as silence, and nothing of it is left afterwards:
// the output is exactly that of the same input with zeros in place of the burst. (The
// clean input's own samples differ from those zeros, and the filter remembers them, so
// the output only approaches the clean run's, the way any change of input fades.)
TEST (NonFiniteInput, infiniteOrNaNSamplesCountAsSilence)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    const Burst bursts[] {
        { "one NaN, left", nan, 1, false, 2 },
        { "NaN across blocks, both", nan, 600, true, 2 },
        { "+Inf, both", inf, 1, true, 2 },
        { "-Inf across blocks, left", -inf, 300, false, 2 },
        { "NaN, mono", nan, 40, true, 1 },
        { "-Inf, mono", -inf, 1, true, 1 },
    };

    for (const auto& burst : bursts)
    {
        SCOPED_TRACE (burst.name);
        const auto clean = makeNoise (burst.channels, 20000, 8);
        const auto output = render (withBurst (clean, burst, burst.value));
        expectAllFinite (output);

        const auto silenced = render (withBurst (clean, burst, 0.0f));

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), silenced.getSample (c, i)) << "channel " << c << " sample " << i;
    }
}

// Finite input near the float limit overflows inside the stages. It is kept as it is, so
// what comes out cannot be the clean run's; but no infinity or NaN reaches the host, none
// stays behind in the rings or the filter, and the output returns to the clean run.
TEST (NonFiniteInput, hugeFiniteInputNeverGivesNonFiniteOutputAndFadesOut)
{
    const Burst bursts[] {
        { "1e38, both", 1.0e38f, 1, true, 2 },
        { "-1e38 across blocks, both", -1.0e38f, 400, true, 2 },
        { "largest float, left", std::numeric_limits<float>::max(), 300, false, 2 },
        { "-3e37, mono", -3.0e37f, 20, true, 1 },
    };

    for (const auto& burst : bursts)
    {
        SCOPED_TRACE (burst.name);
        const auto clean = makeNoise (burst.channels, 66150, 8);
        const auto output = render (withBurst (clean, burst, burst.value));
        expectAllFinite (output);

        // From 1e38 the slowest part of the filter (its 20 Hz high-pass) decays to 1e-4 in
        // about 97 time constants of 10 ms; the rings clear within 40 ms.
        const auto expected = render (clean);
        const auto settled = burstStart + burst.length + (int) (1.05 * rate);

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = settled; i < output.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (c, i), expected.getSample (c, i), 1.0e-4f) << "channel " << c << " sample " << i;
    }
}

TEST (NonFiniteInput, resetSilencesTheStagesButNotTheGenerator)
{
    auto processor = makePrepared (rate, blockSize);
    auto untouched = makePrepared (rate, blockSize);
    juce::MidiBuffer midi;

    for (auto* p : { processor.get(), untouched.get() })
    {
        setBusy (*p);

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = makeNoise (2, blockSize, block);
            p->processBlock (buffer, midi);
        }
    }

    processor->reset();

    // With the rings and the filter silent, silence in is exact silence out.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> silence (2, blockSize), silenceToo (2, blockSize);
        silence.clear();
        silenceToo.clear();
        processor->processBlock (silence, midi);
        untouched->processBlock (silenceToo, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (silence.getSample (c, i), 0.0f) << "block " << block << " channel " << c << " sample " << i;

        if (block == 0)
        {
            EXPECT_GT (silenceToo.getMagnitude (0, blockSize), 0.0f) << "without the reset the stages still ring";
        }
    }

    // The generator ran on, so both trails hold the same points.
    std::vector<float> x[2], y[2], z[2];

    for (int k = 0; k < 2; ++k)
    {
        x[k].resize ((size_t) kTrailLength);
        y[k].resize ((size_t) kTrailLength);
        z[k].resize ((size_t) kTrailLength);
        (k == 0 ? processor : untouched)->trail.copyTo (x[k].data(), y[k].data(), z[k].data());
    }

    EXPECT_EQ (x[0], x[1]);
    EXPECT_EQ (y[0], y[1]);
    EXPECT_EQ (z[0], z[1]);
}
} // namespace
