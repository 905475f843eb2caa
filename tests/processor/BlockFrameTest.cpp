#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EngineTestHelpers.h"
#include "support/TestSignals.h"

#include <cmath>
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
    EXPECT_FALSE (processor.acceptsMidi());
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

std::unique_ptr<QuillfernTemplateAudioProcessor> makePrepared (const juce::AudioChannelSet& in,
                                                               const juce::AudioChannelSet& out,
                                                               int blockSize)
{
    auto processor = std::make_unique<QuillfernTemplateAudioProcessor>();
    EXPECT_TRUE (processor->setBusesLayout (makeLayout (in, out)));
    processor->setRateAndBufferSizeDetails (44100.0, blockSize);
    processor->prepareToPlay (44100.0, blockSize);
    return processor;
}

TEST (BlockFrame, inPlaceAndSeparateHostBuffersGiveTheSameOutput)
{
    constexpr int blockSize = 256;
    auto inPlace = makePrepared (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), blockSize);
    auto separate = makePrepared (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), blockSize);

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
    auto monoToStereo = makePrepared (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), blockSize);
    auto monoToMono = makePrepared (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), blockSize);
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

TEST (BlockFrame, secondPrepareLeavesOneWorkingSetOfBuffers)
{
    constexpr int blockSize = 512;
    auto processor = makePrepared (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 64);
    processor->prepareToPlay (44100.0, blockSize);

    auto buffer = makeNoise (2, blockSize, 3);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

TEST (BlockFrame, zeroSampleBlockIsHarmless)
{
    auto processor = makePrepared (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), 64);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    EXPECT_EQ (empty.getNumSamples(), 0);
}
} // namespace
