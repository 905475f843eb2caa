#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/MixOutputStage.h"
#include "engine/ParameterSmoother.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits (float value)
{
    std::uint32_t result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

// Values a multiply-add by 0 and 1 would not keep: -0 becomes +0, infinities and NaN become NaN.
const std::vector<float> awkwardWet { 0.5f, -0.0f, inf, -inf, nan, 3.0e38f, -1.0e-30f, 0.0f };
const std::vector<float> awkwardDry { -0.0f, 0.25f, -0.75f, 0.0f, 1.0f, -3.0e38f, inf, 0.125f };

struct StageRun
{
    std::vector<float> left, right;
};

StageRun runStage (MixOutputStage& stage, float mix, float gain, const std::vector<float>& dry, const std::vector<float>& wet,
                   bool stereo = true)
{
    StageRun run { wet, wet };
    stage.process (dry.data(), stereo ? dry.data() : nullptr, run.left.data(), stereo ? run.right.data() : nullptr,
                   mix, gain, (int) wet.size());
    return run;
}

void expectBitsEqual (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ (bits (actual[i]), bits (expected[i])) << what << " sample " << i << ": " << actual[i] << " vs " << expected[i];
}

// At mix 1 and gain 1 the processed samples pass untouched, from the first sample of a
// fresh stage (no fade-in from 0) and after a reset, in stereo and mono.
TEST (MixOutputStage, neutralSettingsLeaveEveryProcessedSampleBitForBit)
{
    for (const auto resetFirst : { false, true })
    {
        for (const auto stereo : { true, false })
        {
            MixOutputStage stage;
            stage.prepare (48000.0);

            if (resetFirst)
                stage.reset();

            const auto run = runStage (stage, 1.0f, 1.0f, awkwardDry, awkwardWet, stereo);
            expectBitsEqual (run.left, awkwardWet, "left");
            expectBitsEqual (run.right, awkwardWet, stereo ? "right" : "untouched right");
        }
    }
}

// Mix 0 gives the dry input exactly, whatever the processed signal holds, both at once
// after a reset and at the end of a glide from 100 %; a glide back ends exactly on the
// processed signal again (a one-pole glide alone would stop an ulp short of either end).
TEST (MixOutputStage, theEndsOfTheMixAreExactAfterResetAndAfterAGlide)
{
    const auto seconds = [] (double rate, double length) { return (int) (rate * length); };
    constexpr double rate = 44100.0;

    MixOutputStage stage;
    stage.prepare (rate);
    stage.reset();
    expectBitsEqual (runStage (stage, 0.0f, 1.0f, awkwardDry, awkwardWet).left, awkwardDry, "mix 0 after reset");

    struct Leg
    {
        float target;
        const std::vector<float>& expected;
        const char* name;
    };
    const Leg legs[] { { 1.0f, awkwardWet, "back to 100 %" }, { 0.0f, awkwardDry, "down to 0 %" }, { 0.37f, awkwardWet, "" }, { 1.0f, awkwardWet, "up from 37 %" } };

    for (const auto& leg : legs)
    {
        const std::vector<float> quiet ((size_t) seconds (rate, 1.5), 0.1f);
        runStage (stage, leg.target, 1.0f, quiet, quiet); // 1.5 s of glide

        if (leg.name[0] != 0)
            expectBitsEqual (runStage (stage, leg.target, 1.0f, awkwardDry, awkwardWet).left, leg.expected, leg.name);
    }

    // The gain, too, lands exactly back on 1.
    runStage (stage, 1.0f, 0.5f, std::vector<float> (66150, 0.1f), std::vector<float> (66150, 0.1f));
    runStage (stage, 1.0f, 1.0f, std::vector<float> (66150, 0.1f), std::vector<float> (66150, 0.1f));
    expectBitsEqual (runStage (stage, 1.0f, 1.0f, awkwardDry, awkwardWet).left, awkwardWet, "gain back to 1");
}

// Between the ends: the blend of the formula, then the gain; a change glides with
// the depths' 4 Hz one-pole rather than jumping.
TEST (MixOutputStage, blendsThenScalesAndGlidesLikeTheDepths)
{
    struct Case
    {
        float mix, gain;
    };
    const Case cases[] { { 0.5f, 1.0f }, { 0.25f, 2.0f }, { 1.0f, 0.0630957f }, { 0.0f, 3.98107f }, { 0.8f, 0.5f } };
    const std::vector<float> dry { 0.5f, -0.25f, 1.0f, 0.0f };
    const std::vector<float> wet { -0.5f, 0.75f, 0.125f, 1.0f };

    for (const auto& c : cases)
    {
        MixOutputStage stage;
        stage.prepare (48000.0);
        stage.reset();
        const auto run = runStage (stage, c.mix, c.gain, dry, wet);

        for (size_t i = 0; i < dry.size(); ++i)
        {
            const auto expected = (dry[i] * (1.0f - c.mix) + wet[i] * c.mix) * c.gain;
            EXPECT_EQ (run.left[i], expected) << c.mix << " " << c.gain << " sample " << i;
            EXPECT_EQ (run.right[i], expected);
        }
    }

    // A step from the neutral values follows the depths' glide (their smoother, to float rounding).
    MixOutputStage stage;
    stage.prepare (48000.0);
    ParameterSmoother mixGlide, gainGlide;
    mixGlide.prepare (48000.0);
    gainGlide.prepare (48000.0);
    mixGlide.value = gainGlide.value = 1.0f;

    const std::vector<float> ones (4800, 1.0f), minusHalf (4800, -0.5f);
    std::vector<float> mixes (4800), gains (4800);
    mixGlide.process (0.0f, mixes.data(), 4800);
    gainGlide.process (2.0f, gains.data(), 4800);
    const auto run = runStage (stage, 0.0f, 2.0f, ones, minusHalf);

    EXPECT_GT (run.left[0], -0.5f); // it moved, but only a step
    EXPECT_LT (run.left[0], -0.49f);

    for (size_t i = 0; i < ones.size(); ++i)
        ASSERT_NEAR (run.left[i], (1.0f * (1.0f - mixes[i]) + -0.5f * mixes[i]) * gains[i], 1.0e-4f) << i; // the two forms round the rate differently

    EXPECT_GT (run.left[4799], 1.6f) << "most of the way after 100 ms (2.5 time constants)";
}

// Through the processor: the busy settings of the other engine tests, with and without non-finite input.
void setBusy (QuillfernTemplateAudioProcessor& processor)
{
    setPlain (processor, kParameter_Speed, 6.0f);

    for (auto* id : { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                      &kParameter_LevelDepth, &kParameter_PanDepth })
        setPlain (processor, *id, id == &kParameter_PitchDepth ? -70.0f : 60.0f);
}

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const juce::AudioChannelSet& in,
                                 const juce::AudioChannelSet& out, float mixPercent, float outputDb)
{
    constexpr int blockSize = 256;
    auto processor = makePrepared (48000.0, blockSize, in, out);
    setBusy (*processor);
    setPlain (*processor, kParameter_Mix, mixPercent);
    setPlain (*processor, kParameter_Output, outputDb);
    processor->reset();

    juce::AudioBuffer<float> buffer (out.size(), input.getNumSamples());
    buffer.clear();

    for (int c = 0; c < in.size(); ++c)
        buffer.copyFrom (c, 0, input, c, 0, input.getNumSamples());

    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (blockSize, buffer.getNumSamples() - start));
        processor->processBlock (block, midi);
    }

    return buffer;
}

// Mix 0 % returns the input as the engine saw it, without delay: every sample equal, the
// non-finite ones as silence; a mono input feeds both outputs.
TEST (MixOutput, mixZeroReturnsTheInputExactlyInEveryLayout)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const struct
    {
        juce::AudioChannelSet in, out;
    } layouts[] { { stereo, stereo }, { mono, mono }, { mono, stereo } };

    auto input = makeNoise (2, 4000, 77);
    input.setSample (0, 1000, inf);
    input.setSample (0, 1001, nan);
    input.setSample (1, 2000, -inf);
    input.setSample (0, 3000, -0.0f);

    for (const auto& layout : layouts)
    {
        const auto output = render (input, layout.in, layout.out, 0.0f, 0.0f);

        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            const auto source = layout.in.size() == 1 ? 0 : c;

            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto sample = input.getSample (source, i);
                const auto expected = std::isfinite (sample) ? sample : 0.0f;
                ASSERT_EQ (bits (output.getSample (c, i)), bits (expected))
                    << layout.in.getDescription() << " to " << layout.out.getDescription() << " channel " << c << " sample " << i;
            }
        }
    }
}

// Output scales the processed signal by its decibels: each sample is the 0 dB render's
// times one gain, and that gain is the setting within 0.01 dB.
TEST (MixOutput, outputGainIsItsDecibelsWithinAHundredth)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto input = makeNoise (2, 2048, 5);
    const auto reference = render (input, stereo, stereo, 100.0f, 0.0f);

    for (const auto db : { -24.0f, -12.5f, -6.0f, -0.5f, 0.01f, 3.0f, 12.0f })
    {
        const auto output = render (input, stereo, stereo, 100.0f, db);
        double worst = 0.0;
        int compared = 0;

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto ref = reference.getSample (c, i);

                if (std::abs (ref) > 1.0e-3f && ++compared > 0)
                    worst = std::max (worst, std::abs (20.0 * std::log10 (std::abs ((double) output.getSample (c, i) / ref)) - db));
            }
        }

        EXPECT_LT (worst, 0.01) << db << " dB";
        EXPECT_GT (compared, 2000) << "most samples are well above silence";
    }
}
} // namespace
