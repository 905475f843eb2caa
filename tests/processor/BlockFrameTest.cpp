#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EngineTestHelpers.h"
#include "support/TestSignals.h"

#include <vector>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;
using quillfern::test::makeLayout;

TEST (BlockFrame, acceptsExactlyTheThreeLayouts)
{
    QuillfernTemplateAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (mono, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (mono, stereo)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (stereo, stereo)));

    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (stereo, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (disabled, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (stereo, disabled)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (juce::AudioChannelSet::createLCR(), stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (stereo, juce::AudioChannelSet::quadraphonic())));

    Layout empty;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (empty));
}

TEST (BlockFrame, identityAndPrograms)
{
    QuillfernTemplateAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvel v3");
    EXPECT_EQ (processor.getTailLengthSeconds(), 300.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // The factory bank's programs (tests/presets); renaming one has no effect.
    EXPECT_GT (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

using quillfern::test::makeNoise;
using quillfern::test::makePrepared;
using quillfern::test::sameSamples;

const auto stereo = juce::AudioChannelSet::stereo();
const auto mono = juce::AudioChannelSet::mono();

TEST (BlockFrame, inPlaceAndSeparateHostBuffersGiveTheSameOutput)
{
    constexpr int blockSize = 256;
    auto inPlace = makePrepared (44100.0, blockSize, stereo, stereo);
    auto separate = makePrepared (44100.0, blockSize, stereo, stereo);

    for (int block = 0; block < 8; ++block)
    {
        auto input = makeNoise (2, blockSize, block);

        juce::AudioBuffer<float> shared (input);
        juce::MidiBuffer midi;
        inPlace->processBlock (shared, midi);

        // A host with separate buffers: the plug-in gets a buffer that refers to
        // output channels filled with a copy of the input.
        juce::AudioBuffer<float> output (input);
        separate->processBlock (output, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (shared.getSample (c, i), output.getSample (c, i));
    }
}

TEST (BlockFrame, monoInputFeedsBothOutputChannelsAndMonoOutputSkipsPan)
{
    constexpr int blockSize = 128;
    auto monoToStereo = makePrepared (44100.0, blockSize, mono, stereo);
    auto monoToMono = makePrepared (44100.0, blockSize, mono, mono);
    EXPECT_EQ (monoToStereo->getTotalNumInputChannels(), 1);
    EXPECT_EQ (monoToStereo->getTotalNumOutputChannels(), 2);

    // With the pan stage centred both channels run the same chain from the same dry signal.
    for (auto* processor : { monoToStereo.get(), monoToMono.get() })
        processor->valueTreeState.getParameter (quillfern::kParameter_PanDepth)->setValueNotifyingHost (0.5f);

    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        auto stereoBuffer = makeNoise (2, blockSize, 11 + block); // channel 1 holds garbage the frame must clear
        juce::AudioBuffer<float> monoBuffer (1, blockSize);
        monoBuffer.copyFrom (0, 0, stereoBuffer, 0, 0, blockSize);

        monoToStereo->processBlock (stereoBuffer, midi);
        monoToMono->processBlock (monoBuffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (stereoBuffer.getSample (0, i), stereoBuffer.getSample (1, i)) << "sample " << i;
            ASSERT_EQ (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i)) << "sample " << i;
        }
    }
}

// A second prepareToPlay for longer blocks sizes the buffers for them: each block runs whole
// and renders what an instance with the same past, prepared again for short blocks, renders
// in pieces, while the modulation moves every stage. (That the instance then holds one set of buffers
// is checked where allocations are counted, with the real-time tests.)
TEST (BlockFrame, aSecondPrepareSizesTheBuffersForItsBlockLength)
{
    constexpr int shortBlock = 64, longBlock = 4096;
    auto whole = makePrepared (44100.0, shortBlock, stereo, stereo);
    auto inPieces = makePrepared (44100.0, shortBlock, stereo, stereo);
    juce::MidiBuffer midi;

    for (auto* processor : { whole.get(), inPieces.get() })
    {
        for (const auto& id : { quillfern::kParameter_PitchDepth, quillfern::kParameter_FilterDepth, quillfern::kParameter_FlangerDepth })
            quillfern::test::setPlain (*processor, id, 80.0f);

        for (int block = 0; block < 4; ++block)
        {
            auto buffer = makeNoise (2, shortBlock, 20 + block);
            processor->processBlock (buffer, midi);
        }
    }

    whole->prepareToPlay (44100.0, longBlock);
    inPieces->prepareToPlay (44100.0, shortBlock);

    for (int block = 0; block < 4; ++block)
    {
        auto ours = makeNoise (2, longBlock, 3 + block);
        auto theirs = ours;
        whole->processBlock (ours, midi);
        inPieces->processBlock (theirs, midi);
        ASSERT_TRUE (sameSamples (ours, theirs)) << "block " << block;
    }
}

// An empty block writes nothing and leaves the stream that follows as it would be without
// it: while the depths glide, and with a snap pending after a reset.
TEST (BlockFrame, zeroSampleBlockIsHarmless)
{
    for (const auto resetFirst : { false, true })
    {
        SCOPED_TRACE (resetFirst ? "after a reset" : "while gliding");
        auto withEmpty = makePrepared (44100.0, 64, stereo, stereo);
        auto without = makePrepared (44100.0, 64, stereo, stereo);
        juce::MidiBuffer midi;

        for (auto* processor : { withEmpty.get(), without.get() })
        {
            auto buffer = makeNoise (2, 64, 1);
            processor->processBlock (buffer, midi);
            quillfern::test::setPlain (*processor, quillfern::kParameter_PitchDepth, 90.0f);
            quillfern::test::setPlain (*processor, quillfern::kParameter_LevelDepth, -70.0f);

            if (resetFirst)
                processor->reset();
        }

        // The block's channels point into memory whose every sample must stay as it is.
        std::vector<float> left (8, 0.25f), right (8, -0.25f);
        float* channels[] { left.data(), right.data() };
        juce::AudioBuffer<float> empty (channels, 2, 0);
        withEmpty->processBlock (empty, midi);
        EXPECT_EQ (left, std::vector<float> (8, 0.25f));
        EXPECT_EQ (right, std::vector<float> (8, -0.25f));

        for (int block = 0; block < 4; ++block)
        {
            auto ours = makeNoise (2, 64, 2 + block);
            auto theirs = ours;
            withEmpty->processBlock (ours, midi);
            without->processBlock (theirs, midi);
            ASSERT_TRUE (sameSamples (ours, theirs)) << "block " << block;
        }
    }
}
} // namespace
