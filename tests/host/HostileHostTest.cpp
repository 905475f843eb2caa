// What a careless or hostile host hands the built VST3 bundle before the plug-in's own code
// sees it: states the wrapper takes apart, blocks longer than announced, a negative block size.
// JUCE's VST3 wrapper as Debian ships it runs outside its buffers on each, which would end
// this process; the plug-in is built from a patched copy (cmake/juce-patches/).

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestSignals.h"

#include <cmath>

namespace
{
class HostileHost : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), 44100.0, 512);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        quillfern::test::pumpMessages (20);
    }

    // JUCE's host keeps a VST3 plug-in's state as XML holding the component's own bytes.
    void restoreComponentState (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioPluginInstance::copyXmlToBinary (state, hostState);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    // Still alive and making sound: blocks through the instance come out finite.
    void expectItStillProcesses (int blockSize = 512)
    {
        instance->prepareToPlay (44100.0, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            auto buffer = quillfern::test::makeNoise (2, blockSize, block);
            instance->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Bytes, then a little-endian 64-bit size, then the marker JUCE's wrapper looks for at the end.
juce::MemoryBlock withPrivateSection (const juce::String& text, juce::uint64 claimedSize)
{
    juce::MemoryOutputStream out;
    out << text;
    out.writeInt64 ((juce::int64) claimedSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

TEST_F (HostileHost, aPrivateSectionClaimingMoreThanTheStateIsIgnored)
{
    const juce::uint64 claims[] { 1000, 1u << 20, 0x7fffffffull, 0xffffffffffffffffull, 6, 5 };

    for (const auto claim : claims)
    {
        SCOPED_TRACE (juce::String ((juce::int64) claim));
        restoreComponentState (withPrivateSection ("hello", claim));
    }

    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
}

// Random bytes, and real states cut, flipped and given private sections of every size.
TEST_F (HostileHost, statesOfAnyShapeLeaveAWorkingPlugIn)
{
    juce::MemoryBlock real;
    instance->getStateInformation (real);
    juce::Random random (20261221);

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock blob;

        switch (round % 4)
        {
            case 0:
                blob.setSize ((size_t) random.nextInt (200));
                random.fillBitsRandomly (blob.getData(), blob.getSize());
                break;
            case 1:
                blob = withPrivateSection (juce::String::repeatedString ("x", random.nextInt (40)), (juce::uint64) random.nextInt64());
                break;
            case 2:
                blob = withPrivateSection ({}, (juce::uint64) random.nextInt (64));
                break;
            default:
                blob = real;
                blob.setSize ((size_t) random.nextInt ((int) real.getSize() + 1));
                if (blob.getSize() > 0)
                    static_cast<char*> (blob.getData())[random.nextInt ((int) blob.getSize())] ^= (char) (1 << random.nextInt (8));
                break;
        }

        restoreComponentState (blob);
    }

    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
}

TEST_F (HostileHost, blocksLongerThanAnnouncedAreProcessed)
{
    struct Case
    {
        int announced, sent;
    };

    for (const auto [announced, sent] : { Case { 512, 4096 }, Case { 0, 64 }, Case { 64, 65537 } })
    {
        SCOPED_TRACE (juce::String (announced) + " then " + juce::String (sent));
        instance->prepareToPlay (44100.0, announced);
        juce::MidiBuffer midi;
        auto buffer = quillfern::test::makeNoise (2, sent, announced);
        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sent; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "channel " << c << " sample " << i;

        instance->releaseResources();
    }
}

TEST_F (HostileHost, aNegativeBlockSizeLeavesAWorkingPlugIn)
{
    instance->prepareToPlay (44100.0, -32);
    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses (64));
}
} // namespace
