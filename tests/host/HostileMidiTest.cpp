// MIDI events no sane host sends, through the built VST3 bundle: a one-byte SysEx through
// JUCE's own host, and events JUCE's host cannot send (SysEx of 65530 bytes and more, data
// events whose size lies) handed straight to the component's IAudioProcessor::process. Each
// block must return in time and a note-on after the bad event must still restart, exactly
// as the note on its own does.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>

#include "support/HostedParameters.h"
#include "support/Vst3SdkHost.h"
#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestSignals.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 24;
constexpr int noteSample = 3 * blockSize + 200; // inside the fourth block

// Runs a block on its own thread; one that does not return in time ends the test run, as
// a host's watchdog would end the plug-in, instead of leaving ctest to wait.
template <typename Block>
void runWithin (std::chrono::seconds limit, const char* what, Block&& block)
{
    std::packaged_task<void()> task (std::forward<Block> (block));
    auto done = task.get_future();
    std::thread thread (std::move (task));

    if (done.wait_for (limit) != std::future_status::ready)
    {
        std::fprintf (stderr, "FAILED: a block with %s did not return within %d s\n", what, (int) limit.count());
        std::fflush (stderr);
        std::_Exit (1);
    }

    thread.join();
}
Vst::Event noteOnAt (int sample)
{
    Vst::Event e {};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = sample;
    e.noteOn.channel = 0;
    e.noteOn.pitch = 60;
    e.noteOn.velocity = 0.8f;
    e.noteOn.noteId = -1;
    return e;
}

Vst::Event dataEventAt (int sample, const uint8* bytes, uint32 size, uint32 type = Vst::DataEvent::kMidiSysEx)
{
    Vst::Event e {};
    e.type = Vst::Event::kDataEvent;
    e.sampleOffset = sample;
    e.data.bytes = bytes;
    e.data.size = size;
    e.data.type = type;
    return e;
}

class HostileMidi : public testing::Test
{
protected:
    void TearDown() override
    {
        instance.reset();
        quillfern::test::pumpMessages (20);
    }

    // A fresh instance for every run, so that runs compare from the same state: Note
    // Restart On, the depths audible.
    bool loadFreshInstance()
    {
        instance.reset();
        instance = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), sampleRate, blockSize);

        if (instance == nullptr)
            return false;

        quillfern::test::setParameters (*instance, quillfern::test::audibleSettings);
        const std::pair<const char*, float> noteRestart[] { { "Note Restart", 1.0f } };
        quillfern::test::setParameters (*instance, noteRestart);
        instance->prepareToPlay (sampleRate, blockSize);

        // JUCE's host hands the parameter changes over in its next block.
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        juce::MidiBuffer none;
        instance->processBlock (silence, none);
        return true;
    }

    // The noise in blocks straight through IAudioProcessor::process, the given events in
    // the block that holds the note's sample (their offsets within that block).
    juce::AudioBuffer<float> playDirectly (const std::vector<Vst::Event>& noteBlockEvents, const char* what)
    {
        if (! loadFreshInstance())
            return {};

        auto* component = static_cast<Vst::IComponent*> (instance->getPlatformSpecificData());
        Vst::IAudioProcessor* processor = nullptr;

        if (component == nullptr || component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor) != kResultOk || processor == nullptr)
        {
            ADD_FAILURE() << "no IAudioProcessor";
            return {};
        }

        auto output = input;
        std::vector<float*> channels (2);

        for (int block = 0; block < numBlocks; ++block)
        {
            channels[0] = output.getWritePointer (0, block * blockSize);
            channels[1] = output.getWritePointer (1, block * blockSize);
            Vst::AudioBusBuffers inputs {}, outputs {};
            inputs.numChannels = outputs.numChannels = 2;
            inputs.channelBuffers32 = outputs.channelBuffers32 = channels.data();

            quillfern::test::SdkEventList events (block == noteSample / blockSize ? noteBlockEvents : std::vector<Vst::Event> {});
            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inputs;
            data.outputs = &outputs;
            data.inputEvents = &events;

            runWithin (std::chrono::seconds (10), what, [&] { processor->process (data); });
        }

        processor->release();
        return output;
    }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const juce::AudioBuffer<float> input = quillfern::test::makeNoise (2, numBlocks* blockSize, 5);
};

// The reference: the note alone, and no note (the note must be audible).
TEST_F (HostileMidi, sysExOfEveryLengthNeitherStallsABlockNorHidesTheNoteAfterIt)
{
    const auto noteOffset = noteSample % blockSize;
    const auto withNote = playDirectly ({ noteOnAt (noteOffset) }, "a note");
    ASSERT_FALSE (quillfern::test::sameSamples (withNote, playDirectly ({}, "no events"))) << "the note must be audible";

    std::vector<uint8> sysEx (100000, 0x11);

    // With its F0 and F7 a SysEx of 65528 bytes is an event of 65530 and one of 65533 of 65535,
    // the most a MidiBuffer holds.
    for (const uint32 length : { 65527u, 65528u, 65529u, 65531u, 65533u, 65534u, 100000u })
    {
        SCOPED_TRACE (juce::String (length) + " bytes");
        const auto what = "a SysEx of " + std::to_string (length) + " bytes";
        // Before the note on an earlier sample, and on the note's own sample.
        EXPECT_TRUE (quillfern::test::sameSamples (playDirectly ({ dataEventAt (0, sysEx.data(), length), noteOnAt (noteOffset) }, what.c_str()), withNote));
        EXPECT_TRUE (quillfern::test::sameSamples (playDirectly ({ dataEventAt (noteOffset, sysEx.data(), length), noteOnAt (noteOffset) }, what.c_str()), withNote));
    }
}

// Data events whose size cannot be true, has no bytes, or of no type VST3 defines: dropped,
// and the note after each still restarts.
TEST_F (HostileMidi, dataEventsThatLieAboutTheirSizeAreDropped)
{
    const auto noteOffset = noteSample % blockSize;
    const auto withNote = playDirectly ({ noteOnAt (noteOffset) }, "a note");
    const uint8 bytes[16] {};

    const struct
    {
        const char* what;
        Vst::Event event;
    } cases[] {
        { "a size of 2^32 - 1", dataEventAt (0, bytes, 0xffffffffu) },
        { "a size of 2^31", dataEventAt (0, bytes, 0x80000000u) },
        { "no bytes", dataEventAt (0, nullptr, 10) },
        { "an unknown data type", dataEventAt (0, bytes, 4, 7) },
        { "an empty SysEx", dataEventAt (0, bytes, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (quillfern::test::sameSamples (playDirectly ({ c.event, noteOnAt (noteOffset) }, c.what), withNote));
    }
}

// JUCE's own host turns a one-byte SysEx (a lone F0) into a data event of 2^32 - 1 bytes;
// the wrapper drops it, and the note after it restarts as it does alone.
TEST_F (HostileMidi, aLoneSysExStartByteFromJucesHostIsDropped)
{
    const auto play = [&] (bool withLoneF0) {
        auto output = input;

        if (! loadFreshInstance())
            return output;

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            juce::MidiBuffer midi;

            if (block == noteSample / blockSize)
            {
                const juce::uint8 loneF0 = 0xf0;

                if (withLoneF0)
                    midi.addEvent (&loneF0, 1, 0);

                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), noteSample % blockSize);
            }

            instance->processBlock (view, midi);
        }

        return output;
    };

    const auto withNote = play (false);
    EXPECT_TRUE (quillfern::test::sameSamples (play (true), withNote));
}
} // namespace
