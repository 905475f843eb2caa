#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/EffectChain.h"
#include "engine/FilterStage.h"
#include "engine/FlangerStage.h"
#include "engine/LorenzAttractor.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"
#include "engine/ParameterSmoother.h"
#include "engine/StereoDelayLine.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

const juce::String* const sourceIDs[] { &kParameter_PitchSource, &kParameter_FilterSource, &kParameter_FlangerSource,
                                        &kParameter_LevelSource, &kParameter_PanSource };
const juce::String* const depthIDs[] { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                                       &kParameter_LevelDepth, &kParameter_PanDepth };

struct Settings
{
    float speed = 1.0f;
    float intensity = 100.0f;
    std::array<int, 5> sources { 0, 1, 2, 1, 0 }; // pitch, filter, flanger, level, pan
    std::array<float, 5> depths { 0.0f, 0.0f, 0.0f, 100.0f, 100.0f };
};

void apply (QuillfernTemplateAudioProcessor& processor, const Settings& settings)
{
    setPlain (processor, kParameter_Speed, settings.speed);
    setPlain (processor, kParameter_Intensity, settings.intensity);

    for (size_t stage = 0; stage < 5; ++stage)
    {
        setPlain (processor, *sourceIDs[stage], (float) settings.sources[stage]);
        setPlain (processor, *depthIDs[stage], settings.depths[stage]);
    }
}

EffectChain::Parameters chainParameters (const Settings& settings)
{
    EffectChain::Parameters parameters;
    parameters.speed = settings.speed;
    parameters.intensity = settings.intensity * 0.01f;
    EffectChain::StageParameters* const stages[] { &parameters.pitch, &parameters.filter, &parameters.flanger,
                                                   &parameters.level, &parameters.pan };

    for (size_t stage = 0; stage < 5; ++stage)
        *stages[stage] = { settings.sources[stage], settings.depths[stage] * 0.01f };

    return parameters;
}

/** The values a processor's parameters hold, as the chain reads them. */
Settings settingsOf (const QuillfernTemplateAudioProcessor& processor)
{
    Settings settings;
    settings.speed = plainValue (processor, kParameter_Speed);
    settings.intensity = plainValue (processor, kParameter_Intensity);

    for (size_t stage = 0; stage < 5; ++stage)
    {
        settings.sources[stage] = (int) plainValue (processor, *sourceIDs[stage]);
        settings.depths[stage] = plainValue (processor, *depthIDs[stage]);
    }

    return settings;
}

/** Runs a buffer through the chain, in place; a stereo chain takes two channels. */
void runChain (EffectChain& chain, const EffectChain::Parameters& parameters, juce::AudioBuffer<float>& buffer, bool stereo)
{
    TrailHistory trail;
    const auto n = buffer.getNumSamples();
    std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, chain.inputLeft());

    if (stereo)
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, chain.inputRight());

    chain.process (parameters, n, 0, stereo, trail);

    std::copy (chain.outputLeft(), chain.outputLeft() + n, buffer.getWritePointer (0));

    if (stereo)
        std::copy (chain.outputRight(), chain.outputRight() + n, buffer.getWritePointer (1));
}

/** The five stages assembled sample by sample from the stage functions, in the order the
    chain runs them.
*/
struct ReferenceChain
{
    LorenzAttractor lorenz;
    std::array<ParameterSmoother, 6> smoothers; // intensity, then the five depths
    StereoDelayLine pitch { 0.02f }, flanger { 0.02f };
    OnePoleFilter lowPass, highPass;

    void prepare (double rate)
    {
        lorenz.prepare (rate);
        pitch.prepare (rate);
        flanger.prepare (rate);
        lowPass.prepare (rate);
        highPass.prepare (rate);

        for (auto& s : smoothers)
            s.prepare (rate);
    }

    void reset()
    {
        for (auto& s : smoothers)
            s.reset();
    }

    void process (const EffectChain::Parameters& parameters, juce::AudioBuffer<float>& buffer, bool stereoOut)
    {
        const auto n = buffer.getNumSamples();
        std::vector<float> x ((size_t) n), y ((size_t) n), z ((size_t) n);
        std::array<std::vector<float>, 6> smoothed;
        const EffectChain::StageParameters stages[] { parameters.pitch, parameters.filter, parameters.flanger,
                                                      parameters.level, parameters.pan };

        smoothers[0].process (parameters.intensity, (smoothed[0] = std::vector<float> ((size_t) n)).data(), n);

        for (size_t stage = 0; stage < 5; ++stage)
            smoothers[stage + 1].process (stages[stage].depth, (smoothed[stage + 1] = std::vector<float> ((size_t) n)).data(), n);

        lorenz.generate (parameters.speed, x.data(), y.data(), z.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const auto at = (size_t) i;
            const auto s = [&] (size_t stage) { return routing::selectSource (stages[stage].source, x[at], y[at], z[at]); };
            const auto intensity = smoothed[0][at];
            const auto left = buffer.getSample (0, i);
            const auto right = stereoOut ? buffer.getSample (buffer.getNumChannels() > 1 ? 1 : 0, i) : left;

            const auto p = pitch.process (left, right, routing::pitchDelayTime (s (0), smoothed[1][at], intensity));
            const auto f = processFilterStage (lowPass, highPass, p, routing::filterPosition (s (1), smoothed[2][at], intensity));
            const auto e = flanger.process (f.left, f.right, routing::flangerDelayTime (s (2), smoothed[3][at], intensity));
            const auto o = flangerMix (f, e, routing::levelGain (s (3), smoothed[4][at], intensity));

            if (stereoOut)
            {
                const auto out = applyPan (o, routing::panPosition (s (4), smoothed[5][at], intensity));
                buffer.setSample (0, i, out.left);
                buffer.setSample (1, i, out.right);
            }
            else
            {
                buffer.setSample (0, i, o.left);
            }
        }
    }
};

struct ChainCase
{
    const char* name;
    double rate;
    bool monoIn, monoOut, resetFirst;
    Settings first, second;
};

Settings busySettings()
{
    Settings busy;
    busy.speed = 7.0f;
    busy.intensity = 90.0f;
    busy.sources = { 1, 2, 0, 2, 1 };
    busy.depths = { -80.0f, 65.0f, 100.0f, -100.0f, -55.0f };
    return busy;
}

Settings movedSettings()
{
    auto moved = busySettings();
    moved.sources = { 2, 0, 1, 0, 2 }; // every source switches at the block boundary
    moved.depths = { 40.0f, -90.0f, -30.0f, 75.0f, 100.0f };
    moved.intensity = 35.0f;
    return moved;
}

// The engine's chain on its own, without a processor around it.
TEST (EffectChain, runsTheStagesSampleForSampleAcrossBlocksAndChanges)
{
    const auto busy = busySettings();
    const auto moved = movedSettings();

    const ChainCase cases[] {
        { "stereo, gliding from construction", 44100.0, false, false, false, busy, moved },
        { "stereo after reset", 48000.0, false, false, true, busy, moved },
        { "mono to stereo", 44100.0, true, false, true, moved, busy },
        { "mono to mono", 96000.0, true, true, false, busy, moved },
        { "defaults", 44100.0, false, false, false, Settings {}, Settings {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        constexpr int blockSize = 300;
        EffectChain chain;
        chain.prepare (c.rate, blockSize);
        ReferenceChain reference;
        reference.prepare (c.rate);

        if (c.resetFirst)
        {
            chain.reset();
            reference.reset();
        }

        const auto stereo = ! c.monoOut;

        for (int block = 0; block < 12; ++block)
        {
            const auto parameters = chainParameters (block < 6 ? c.first : c.second);
            const auto size = block == 3 ? 17 : blockSize; // a short block in between
            auto buffer = makeNoise (stereo ? 2 : 1, size, 100 + block);

            if (c.monoIn && stereo)
                buffer.copyFrom (1, 0, buffer, 0, 0, size); // both paths run from the one input

            auto expected = buffer;
            runChain (chain, parameters, buffer, stereo);
            reference.process (parameters, expected, stereo);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "block " << block << " channel " << ch << " sample " << i;
        }
    }
}

// A block's first generator chunk is worked out beside the previous block's last one; a
// block whose Speed, length, generator position or constants differ from that guess's own
// must still give what generating it then gives.
TEST (EffectChain, blocksChangingSpeedLengthOrGeneratorStaySampleForSample)
{
    struct Step
    {
        int size;
        float speed;
        bool jump = false, newRho = false;
    };

    const Step steps[] {
        { 64, 1.0f },
        { 64, 1.0f },
        { 64, 3.0f },
        { 64, 3.0f, true },
        { 40, 3.0f },
        { 40, 3.0f },
        { 64, 3.0f },
        { 200, 3.0f },
        { 200, 3.0f },
        { 64, 0.5f },
        { 1, 0.5f },
        { 1, 0.5f },
        { 64, 0.5f },
        { 64, 10.0f },
        { 64, 10.0f, false, true },
        { 130, 10.0f },
        { 64, 10.0f, true },
        { 64, 10.0f },
    };

    constexpr double rate = 48000.0;
    EffectChain chain;
    chain.prepare (rate, 256);
    ReferenceChain reference;
    reference.prepare (rate);
    auto settings = busySettings();
    auto block = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "block " << block);
        settings.speed = step.speed;
        const auto parameters = chainParameters (settings);

        if (step.jump)
        {
            chain.attractor().setPosition (-4.0f, 2.5f, 19.0f);
            reference.lorenz.setPosition (-4.0f, 2.5f, 19.0f);
        }

        if (step.newRho)
        {
            chain.attractor().rho = 26.5f;
            reference.lorenz.rho = 26.5f;
        }

        auto buffer = makeNoise (2, step.size, 300 + block++);
        auto expected = buffer;
        runChain (chain, parameters, buffer, true);
        reference.process (parameters, expected, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < step.size; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;

        EXPECT_EQ (chain.attractor().x, reference.lorenz.x);
        EXPECT_EQ (chain.attractor().y, reference.lorenz.y);
        EXPECT_EQ (chain.attractor().z, reference.lorenz.z);
    }
}

// The processor around the chain: it copies the input in, reads its parameters once per
// block, cuts blocks longer than announced into pieces and copies the output back.
TEST (ProcessorEngine, runsTheEngineChainWithItsParametersOnEveryLayout)
{
    struct Layout
    {
        const char* name;
        bool monoIn, monoOut;
    };
    const Layout layouts[] { { "stereo", false, false }, { "mono to stereo", true, false }, { "mono to mono", true, true } };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        constexpr int announced = 256;
        const auto in = layout.monoIn ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        const auto out = layout.monoOut ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        auto processor = makePrepared (48000.0, announced, in, out);
        EffectChain chain;
        chain.prepare (48000.0, announced);
        apply (*processor, busySettings());

        juce::MidiBuffer midi;
        const auto channels = layout.monoOut ? 1 : 2;

        for (int block = 0; block < 10; ++block)
        {
            if (block == 5)
                apply (*processor, movedSettings());

            const auto parameters = chainParameters (settingsOf (*processor));
            const auto size = block == 2 ? 17 : block == 7 ? 600
                                                           : announced; // 600 runs as 256, 256 and 88
            auto buffer = makeNoise (channels, size, 40 + block);
            juce::AudioBuffer<float> expected (channels, size);

            for (int ch = 0; ch < channels; ++ch)
                expected.copyFrom (ch, 0, buffer, layout.monoIn ? 0 : ch, 0, size); // a mono input feeds both paths

            processor->processBlock (buffer, midi);

            for (int start = 0; start < size; start += announced)
            {
                const auto length = std::min (announced, size - start);
                juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), expected.getNumChannels(), start, length);
                runChain (chain, parameters, piece, ! layout.monoOut);
            }

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << "block " << block << " channel " << ch << " sample " << i;
        }
    }
}

TEST (ProcessorEngine, withoutModulationOnlyTheFixedFilterRemains)
{
    Settings noIntensity;
    noIntensity.intensity = 0.0f;
    noIntensity.depths = { -100.0f, 100.0f, -100.0f, 100.0f, -100.0f };

    Settings noDepth;
    noDepth.depths = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    for (const auto& settings : { noIntensity, noDepth })
    {
        auto processor = makePrepared (44100.0, 256);
        apply (*processor, settings);

        OnePoleFilter lowPass, highPass;
        lowPass.prepare (44100.0);
        highPass.prepare (44100.0);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = makeNoise (2, 256, block);
            const auto input = buffer;
            processor->processBlock (buffer, midi);

            for (int i = 0; i < 256; ++i)
            {
                const auto f = processFilterStage (lowPass, highPass, { input.getSample (0, i), input.getSample (1, i) }, 0.0f);
                ASSERT_EQ (buffer.getSample (0, i), f.left) << block << " " << i;
                ASSERT_EQ (buffer.getSample (1, i), f.right) << block << " " << i;
            }
        }
    }
}

TEST (ProcessorEngine, withoutModulationA5kHzToneAt11025HzIsNotAmplified)
{
    Settings noDepth;
    noDepth.depths = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    auto processor = makePrepared (11025.0, 441);
    apply (*processor, noDepth);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < 25; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 441);

        for (int i = 0; i < 441; ++i)
        {
            const auto tone = 0.5f * std::sin (6.2831853f * 5000.0f * (float) (block * 441 + i) / 11025.0f);
            buffer.setSample (0, i, tone);
            buffer.setSample (1, i, tone);
        }

        processor->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 441));
    }

    EXPECT_LE (peak, 0.5f);
    EXPECT_GT (peak, 0.4f) << "the open filter passes the tone";
}

TEST (ProcessorEngine, sourceChangeTakesEffectAtTheNextBlock)
{
    // Only the level stage moves: the output is the fixed filter's output times the gain
    // of whichever source the block started with.
    auto processor = makePrepared (44100.0, 128);
    Settings settings;
    settings.depths = { 0.0f, 0.0f, 0.0f, 100.0f, 0.0f };
    settings.sources[3] = 0;
    apply (*processor, settings);
    processor->reset();

    LorenzAttractor lorenz;
    lorenz.prepare (44100.0);
    OnePoleFilter lowPass, highPass;
    lowPass.prepare (44100.0);
    highPass.prepare (44100.0);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        if (block == 1)
            setPlain (*processor, kParameter_LevelSource, 2.0f);

        const auto source = block == 0 ? 0 : 2;
        auto buffer = makeNoise (2, 128, block);
        const auto input = buffer;
        processor->processBlock (buffer, midi);

        float x[128], y[128], z[128];
        lorenz.generate (1.0f, x, y, z, 128);

        for (int i = 0; i < 128; ++i)
        {
            const auto f = processFilterStage (lowPass, highPass, { input.getSample (0, i), input.getSample (1, i) }, 0.0f);
            const auto gain = routing::levelGain (routing::selectSource (source, x[i], y[i], z[i]), 1.0f, 1.0f);
            const auto expected = flangerMix (f, f, gain);
            ASSERT_EQ (buffer.getSample (0, i), expected.left) << "block " << block << " sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), expected.right) << "block " << block << " sample " << i;
        }
    }
}

TEST (ProcessorEngine, renderingTwiceGivesIdenticalOutput)
{
    Settings settings;
    settings.speed = 10.0f;
    settings.depths = { 100.0f, -100.0f, 100.0f, -100.0f, 100.0f };

    std::vector<float> renders[3];
    auto second = makePrepared (48000.0, 512);
    auto first = makePrepared (48000.0, 512);

    for (int run = 0; run < 3; ++run)
    {
        // Runs 0 and 1 are two instances; run 2 is the first instance after a new prepareToPlay.
        auto& processor = run == 1 ? *second : *first;

        if (run == 2)
            processor.prepareToPlay (48000.0, 512);

        apply (processor, settings);
        processor.reset();
        juce::MidiBuffer midi;

        for (int block = 0; block < 20; ++block)
        {
            auto buffer = makeNoise (2, 512, block);
            processor.processBlock (buffer, midi);
            renders[run].insert (renders[run].end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            renders[run].insert (renders[run].end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
        }
    }

    EXPECT_EQ (renders[0], renders[1]);
    EXPECT_EQ (renders[0], renders[2]);
}

// A fixed input and settings rendered once when the engine was written; a change of any
// stage's arithmetic shows up here as a changed sample.
TEST (ProcessorEngine, rendersTheRecordedFixture)
{
    Settings settings;
    settings.speed = 4.0f;
    settings.intensity = 80.0f;
    settings.sources = { 1, 2, 0, 1, 2 };
    settings.depths = { 60.0f, -45.0f, 90.0f, -70.0f, 55.0f };

    auto processor = makePrepared (44100.0, 256);
    apply (*processor, settings);
    processor->reset();

    juce::MidiBuffer midi;
    std::vector<float> left, right;

    for (int block = 0; block < 8; ++block)
    {
        auto buffer = makeNoise (2, 256, 500 + block);
        processor->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 256);
    }

    const size_t at[] { 0, 1, 2, 100, 255, 256, 1000, 1500, 2047 };
    const float expectedLeft[] { -0x1.5d96cp-2f, -0x1.5f8d0ap-2f, -0x1.b2524ep-3f, 0x1.b0846p-4f, -0x1.59b244p-5f, -0x1.47e57cp-1f, -0x1.397cap-2f, -0x1.e3370ep-2f, -0x1.9f12acp-2f };
    const float expectedRight[] { 0x1.b5de4p-4f, 0x1.2928b2p-2f, -0x1.43b4eap-4f, -0x1.f2c5a6p-3f, 0x1.2d0e06p-4f, -0x1.bf20b6p-2f, 0x1.523b16p-3f, -0x1.17392p-3f, 0x1.17b464p-2f };

    for (size_t k = 0; k < std::size (at); ++k)
    {
        EXPECT_EQ (left[at[k]], expectedLeft[k]) << "left " << at[k];
        EXPECT_EQ (right[at[k]], expectedRight[k]) << "right " << at[k];
    }
}
} // namespace
