// Note Restart through the built VST3 bundle in JUCE's host: MIDI buffers go in as a host
// sends them, the plug-in's event input turns them back into note-ons.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HostedParameters.h"
#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestPlayHead.h"
#include "support/TestSignals.h"

#include <vector>

namespace
{
using quillfern::test::sameSamples;
using quillfern::test::TestPlayHead;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int totalLength = 144000;
constexpr float freeNormalised = 0.0f, restartNormalised = 0.5f, songNormalised = 1.0f;

struct Event
{
    int sample;
    juce::MidiMessage message;
};

juce::MidiMessage noteOn (int channel, int note = 60) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }

// The samples at which the notes below restart: one in mid-block, two in one block (the
// first on two channels at once), one on a block's first sample.
const std::vector<int> noteSamples { 24188, 60000, 60300, 96256 };

// Events that are not note-ons: none of them restarts.
std::vector<Event> otherEvents()
{
    return { { 30000, juce::MidiMessage::noteOff (1, 60) },
             { 40000, juce::MidiMessage::controllerEvent (1, 64, 127) },
             { 50000, juce::MidiMessage (0x90, 62, 0) }, // a note-on of velocity 0 is a note-off
             { 70000, juce::MidiMessage::pitchWheel (3, 9000) } };
}

std::vector<Event> notesAndOtherEvents()
{
    auto events = otherEvents();
    events.push_back ({ noteSamples[0], noteOn (1) });
    events.push_back ({ noteSamples[1], noteOn (5, 40) });
    events.push_back ({ noteSamples[1], noteOn (1) });
    events.push_back ({ noteSamples[2], noteOn (16, 72) });
    events.push_back ({ noteSamples[3], noteOn (2) });
    return events;
}

struct Block
{
    int length;
    bool playing;
};

std::vector<Block> regularBlocks (int length)
{
    std::vector<Block> blocks;

    for (int done = 0; done < totalLength; done += length)
        blocks.push_back ({ std::min (length, totalLength - done), true });

    return blocks;
}

// Stopped blocks, and a block of one sample with the transport playing at each note's
// sample: Restart takes the generator back to its start point there, with no MIDI at all.
std::vector<Block> transportStartsAtTheNotes()
{
    std::vector<Block> blocks;
    auto done = 0;

    for (auto next : noteSamples)
    {
        for (; done < next; done += blocks.back().length)
            blocks.push_back ({ std::min (blockSize, next - done), false });

        blocks.push_back ({ 1, true });
        ++done;
    }

    for (; done < totalLength; done += blocks.back().length)
        blocks.push_back ({ std::min (blockSize, totalLength - done), false });

    return blocks;
}

class NoteRestartHost : public testing::Test
{
protected:
    void TearDown() override { quillfern::test::pumpMessages (20); }

    // Plays the noise through a fresh instance in the given blocks, the song position
    // counting every sample, each event in the block that holds its sample.
    juce::AudioBuffer<float> play (float motion, bool noteRestart, const std::vector<Block>& blocks, const std::vector<Event>& events)
    {
        juce::VST3PluginFormat format;
        auto plugin = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), sampleRate, blockSize);

        if (plugin == nullptr)
        {
            ADD_FAILURE() << "the VST3 bundle did not load";
            return {};
        }

        quillfern::test::setParameters (*plugin, quillfern::test::audibleSettings);
        const std::pair<const char*, float> motionAndNotes[] { { "Motion", motion }, { "Note Restart", noteRestart ? 1.0f : 0.0f } };
        quillfern::test::setParameters (*plugin, motionAndNotes);

        TestPlayHead playHead;
        playHead.sampleRate = sampleRate;
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (2, totalLength);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto start = 0;

        for (const auto& b : blocks)
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, b.length);

            for (int c = 0; c < 2; ++c)
                view.copyFrom (c, 0, input, c, start, b.length);

            midi.clear();

            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + b.length)
                    midi.addEvent (e.message, e.sample - start);

            playHead.playing = b.playing;
            playHead.position = start;
            plugin->processBlock (view, midi);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, view, c, 0, b.length);

            start += b.length;
        }

        plugin->setPlayHead (nullptr);
        plugin->releaseResources();
        return output;
    }

    static bool sameUntil (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int end)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < end; ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return false;

        return true;
    }

    const juce::AudioBuffer<float> input = quillfern::test::makeNoise (2, totalLength, 11);
};

// Whatever Motion is, each note-on restarts at its own sample exactly as a transport start
// there restarts Restart: the outputs agree bit for bit, though one instance got notes
// within blocks and the other no MIDI, in blocks cut at the notes.
TEST_F (NoteRestartHost, eachNoteOnRestartsAtItsSampleInEveryMotion)
{
    const auto reference = play (restartNormalised, false, transportStartsAtTheNotes(), {});
    const auto withoutNotes = play (freeNormalised, true, regularBlocks (blockSize), {});
    ASSERT_TRUE (sameUntil (reference, withoutNotes, noteSamples[0]));
    ASSERT_FALSE (sameSamples (reference, withoutNotes)) << "the settings must make a restart audible";

    const std::pair<const char*, float> motions[] { { "Free", freeNormalised }, { "Restart", restartNormalised }, { "Song", songNormalised } };

    for (const auto& [name, motion] : motions)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (sameSamples (play (motion, true, regularBlocks (blockSize), notesAndOtherEvents()), reference));
    }
}

// Two instances given the same notes in blocks of other lengths (the notes at other offsets,
// the block of two notes split) give the same output.
TEST_F (NoteRestartHost, theSameNotesGiveTheSameOutputInAnyBlocks)
{
    const auto inFullBlocks = play (freeNormalised, true, regularBlocks (blockSize), notesAndOtherEvents());
    ASSERT_FALSE (sameSamples (inFullBlocks, play (freeNormalised, true, regularBlocks (blockSize), {}))) << "the notes restarted nothing";
    EXPECT_TRUE (sameSamples (play (freeNormalised, true, regularBlocks (300), notesAndOtherEvents()), inFullBlocks));
    EXPECT_TRUE (sameSamples (play (freeNormalised, true, regularBlocks (blockSize), notesAndOtherEvents()), inFullBlocks));
}

// Note Restart Off ignores every note; On ignores all that is not a note-on.
TEST_F (NoteRestartHost, withoutNoteOnsOrWithNoteRestartOffMidiChangesNothing)
{
    const struct
    {
        const char* name;
        bool noteRestart;
        std::vector<Event> events;
    } cases[] {
        { "Off, notes", false, notesAndOtherEvents() },
        { "On, no note-ons", true, otherEvents() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto withoutMidi = play (freeNormalised, c.noteRestart, regularBlocks (blockSize), {});
        EXPECT_TRUE (sameSamples (play (freeNormalised, c.noteRestart, regularBlocks (blockSize), c.events), withoutMidi));
    }
}
} // namespace
