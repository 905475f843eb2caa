// Blocks a host should not send but some do: longer than announced, before any
// preparation, with fewer channels than the layout.
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "support/EngineTestHelpers.h"
#include "support/TestPlayHead.h"

#include <cmath>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;
using Set = juce::AudioChannelSet;

// Moves the speed and all five depths to fixed plain values, so a difference between two renders
// can show in any of these stages. Processors that are compared must all get it before their first
// block, as the comparison allows no tolerance.
void setBusy (QuillfernTemplateAudioProcessor& processor)
{
    setPlain (processor, kParameter_Speed, 10.0f);

    // The list holds pointers to the id constants, so the flanger is picked by address: it gets
    // -100 while the other four depths get 80, which covers a negative depth too.
    for (auto* id : { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                      &kParameter_LevelDepth, &kParameter_PanDepth })
        setPlain (processor, *id, id == &kParameter_FlangerDepth ? -100.0f : 80.0f);
}

/** Feeds the input in blocks of blockSize (the last one shorter); returns the output. */
juce::AudioBuffer<float> render (QuillfernTemplateAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    // Processing is in place, so it runs on a copy; the caller's input stays intact for a second
    // render.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // With 130 samples and a blockSize of 64 the lengths are 64, 64 and 2. The blockSize must
        // be above 0, or start would never advance.
        const auto length = std::min (blockSize, input.getNumSamples() - start);
        // This buffer refers to output's own memory from start onwards, so what processBlock
        // writes lands in output without copying back.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }

    return output;
}

// Compares bit for bit in effect: a single NaN fails as well, since it equals nothing. Both
// buffers need the same length, which callers get by rendering from one input. A failed ASSERT
// leaves this helper, not the calling test.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());

    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (HostBlock, aBlockLongerThanAnnouncedRendersWhatAnnouncedBlocksWould)
{
    struct Case
    {
        int announced, hostBlock;
    };

    // A prepared length of 0 or below still processes, one sample at a time.
    for (auto c : { Case { 64, 8192 }, Case { 64, 65 }, Case { 100, 1000 }, Case { 1, 300 }, Case { 0, 300 }, Case { -5, 300 } })
    {
        SCOPED_TRACE (::testing::Message() << "announced " << c.announced << ", host block " << c.hostBlock);
        // Two host blocks of input, so the second long block starts from the state the first one
        // left behind.
        const auto input = makeNoise (2, c.hostBlock * 2, 21);

        // The reference keeps to its announced length. For 0 and -5 it is prepared for 1 and fed
        // single samples, while the other instance is prepared with the raw value.
        auto announcedBlocks = makePrepared (48000.0, std::max (1, c.announced));
        auto longBlocks = makePrepared (48000.0, c.announced);

        for (auto* p : { announcedBlocks.get(), longBlocks.get() })
            setBusy (*p);

        // For announced 64 and host block 65, the 130 samples run as 65 + 65 on one side and as 64
        // + 64 + 2 on the other.
        expectIdentical (render (*longBlocks, input, c.hostBlock), render (*announcedBlocks, input, std::max (1, c.announced)));
    }
}

// A block across Song's horizon runs in two pieces; where the motion does not follow the
// song, that cut changes no sample.
TEST (HostBlock, aBlockAcrossTheSongHorizonRendersAsAnyOtherOutsideSong)
{
    constexpr double rate = 48000.0;
    const auto horizon = SongCheckpointTable::horizonAt (rate);

    for (const auto* motion : { "Free", "Restart" })
    {
        SCOPED_TRACE (motion);
        const auto input = makeNoise (2, 4096, 5);
        juce::AudioBuffer<float> outputs[2];

        for (int run = 0; run < 2; ++run)
        {
            auto processor = makePrepared (rate, 512);
            setBusy (*processor);
            auto* parameter = processor->valueTreeState.getParameter (kParameter_Motion);
            // The setter takes a normalised value, so the choice's text is converted first.
            parameter->setValueNotifyingHost (parameter->getValueForText (motion));

            TestPlayHead playHead;
            playHead.playing = true;
            // Run 0 starts 1000 samples before the horizon, so its second block covers -488 to +24
            // around it and is the one that gets cut. Run 1 plays the same input from sample 1000.
            playHead.position = run == 0 ? horizon - 1000 : 1000;
            processor->setPlayHead (&playHead);
            outputs[run] = input;
            juce::MidiBuffer midi;

            for (int start = 0; start < input.getNumSamples(); start += 512)
            {
                juce::AudioBuffer<float> block (outputs[run].getArrayOfWritePointers(), 2, start, 512);
                processor->processBlock (block, midi);
                // Nothing else moves the play head; without this step each block would report the
                // same position again.
                playHead.position += 512;
            }

            // The processor outlives playHead, which is declared after it, so the pointer is taken
            // back before playHead goes out of scope.
            processor->setPlayHead (nullptr);
        }

        expectIdentical (outputs[0], outputs[1]);
    }
}

TEST (HostBlock, anUnpreparedProcessorClearsTheBlock)
{
    // With 0 channels there are no samples to check, and the case shows that the call returns and
    // that preparing afterwards still works.
    for (auto channels : { 0, 1, 2 })
    {
        QuillfernTemplateAudioProcessor processor;
        auto buffer = makeNoise (channels, 512, 4);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f) << channels << " channels, channel " << c << " sample " << i;

        // Once prepared, it processes.
        processor.prepareToPlay (44100.0, 512);
        auto next = makeNoise (2, 512, 5);
        processor.processBlock (next, midi);
        // Silence would also pass for a cleared block, so some non-zero output is required here.
        EXPECT_GT (next.getMagnitude (0, 512), 0.0f);
    }
}

// What each layout does with a buffer of 0, 1 or 2 channels. A channel the layout has but
// the buffer lacks is neither cleared nor written; with one channel a stereo path runs
// from that channel as from a mono input; a channel beyond a mono output is left alone.
TEST (HostBlock, buffersWithFewerChannelsThanTheLayout)
{
    struct Case
    {
        const char* name;
        Set in, out;
        int channels;
        Set referenceIn, referenceOut; // a layout whose full buffer gives the same first channel, if any
    };

    // An empty {} is a disabled channel set, which marks a case without a reference. For a stereo
    // path given one channel, the reference is mono to stereo.
    const Case cases[] {
        { "mono to mono, 0", Set::mono(), Set::mono(), 0, {}, {} },
        { "mono to mono, 1", Set::mono(), Set::mono(), 1, Set::mono(), Set::mono() },
        { "mono to mono, 2", Set::mono(), Set::mono(), 2, Set::mono(), Set::mono() },
        { "mono to stereo, 0", Set::mono(), Set::stereo(), 0, {}, {} },
        { "mono to stereo, 1", Set::mono(), Set::stereo(), 1, Set::mono(), Set::stereo() },
        { "mono to stereo, 2", Set::mono(), Set::stereo(), 2, {}, {} },
        { "stereo to stereo, 0", Set::stereo(), Set::stereo(), 0, {}, {} },
        { "stereo to stereo, 1", Set::stereo(), Set::stereo(), 1, Set::mono(), Set::stereo() },
        { "stereo to stereo, 2", Set::stereo(), Set::stereo(), 2, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makePrepared (44100.0, 256, c.in, c.out);
        setBusy (*processor);
        const auto hasReference = ! c.referenceOut.isDisabled();
        auto reference = hasReference ? makePrepared (44100.0, 256, c.referenceIn, c.referenceOut) : nullptr;

        if (reference != nullptr)
            setBusy (*reference);

        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            auto buffer = makeNoise (c.channels, 256, 30 + block);
            // processBlock overwrites buffer, so the copy keeps what channel 1 held before the
            // call.
            const auto input = buffer;
            processor->processBlock (buffer, midi);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " channel " << ch << " sample " << i;

            // Cases without a reference end here, with finite output as their whole check; with 0
            // channels, it is enough that the call returns.
            if (reference == nullptr)
                continue;

            // The reference gets a buffer with all its output channels. The comparison relies on
            // makeNoise giving the same channel 0 for a seed whatever the channel count.
            auto expected = makeNoise (reference->getTotalNumOutputChannels(), 256, 30 + block);
            reference->processBlock (expected, midi);

            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << "block " << block << " sample " << i;

            // Of the two-channel cases just mono to mono has a reference and gets this far, so
            // channel 1 lies beyond the layout and must still equal the input.
            if (c.channels == 2)
            {
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i)) << "block " << block << " sample " << i;
            }
        }
    }
}
} // namespace
