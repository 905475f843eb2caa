// Which MIDI events restart the attractor with Note Restart On, read straight from the
// processor's MIDI buffer (a VST3 wrapper would already turn a note-on of velocity 0 into a
// note-off).
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "support/EngineTestHelpers.h"

#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

// Six blocks of 512 make 3072 samples. The events go into block 2, samples 1024 to 1535, so two
// blocks run before them and three after them, in which a restart can show.
constexpr int blockSize = 512, numBlocks = 6, blockWithEvents = 2;

struct Event
{
    // Counted from the start of the block that receives the event, not from the start of the
    // render. The cases below also use offsets outside 0 to 511.
    int offset;
    juce::MidiMessage message;
};

/** Noise through a fresh, busy processor with Note Restart On; the events go into one block.
    Sets midiLeftOver when a block's MIDI buffer still holds anything after processing.
*/
juce::AudioBuffer<float> render (const std::vector<Event>& events, bool& midiLeftOver)
{
    auto processor = makePrepared (48000.0, blockSize);
    setPlain (*processor, kParameter_NoteRestart, 1.0f);
    setPlain (*processor, kParameter_Speed, 10.0f);

    // Strong depths on five targets, with Speed at 10, let a jump of the attractor show clearly in
    // the samples, which is all the test can compare.
    for (auto* id : { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth, &kParameter_LevelDepth, &kParameter_PanDepth })
        setPlain (*processor, *id, 80.0f);

    auto output = makeNoise (2, blockSize * numBlocks, 3);
    midiLeftOver = false;

    for (int b = 0; b < numBlocks; ++b)
    {
        // Refers to the output's own memory, so processing happens in place and needs no copying
        // back. Block 2, for example, begins at sample 1024.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        juce::MidiBuffer midi;

        if (b == blockWithEvents)
            for (const auto& e : events)
                midi.addEvent (e.message, e.offset);

        processor->processBlock (block, midi);
        // Once set, the flag stays set for the remaining blocks; the next render clears it again.
        midiLeftOver = midiLeftOver || ! midi.isEmpty();
    }

    return output;
}

TEST (NoteRestartMidi, onlyANoteOnWithVelocityInTheBlockRestarts)
{
    juce::HeapBlock<juce::uint8> sysExData (300, true);
    // Status 0x93 is a note-on for channel 4. Raw bytes keep it a note-on although its velocity is
    // 0.
    const juce::uint8 noteOnOfVelocityZero[] { 0x93, 60, 0 };

    bool midiLeftOver = false;
    const auto withoutMidi = render ({}, midiLeftOver);
    const auto noteAtStart = render ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) } }, midiLeftOver);
    ASSERT_FALSE (sameSamples (noteAtStart, withoutMidi)) << "a restart must be audible";
    EXPECT_FALSE (midiLeftOver) << "an audio effect passes no MIDI on";

    const struct
    {
        const char* name;
        std::vector<Event> events;
        // True means the output must equal noteAtStart sample for sample, so the note at -5 has to
        // act at sample 0, and channel, pitch and velocity must make no difference. False means it
        // must equal the run without MIDI, so a note at offset 512 is not carried into the next
        // block either.
        bool restartsAtStart;
    } cases[] {
        { "other messages", { { 10, juce::MidiMessage (noteOnOfVelocityZero, 3) }, { 20, juce::MidiMessage::noteOff (1, 60) }, { 30, juce::MidiMessage::controllerEvent (1, 1, 64) }, { 40, juce::MidiMessage::aftertouchChange (1, 60, 100) }, { 50, juce::MidiMessage::programChange (1, 3) }, { 60, juce::MidiMessage::midiClock() }, { 70, juce::MidiMessage::createSysExMessage (sysExData.get(), 300) } }, false },
        { "a note past the block's end", { { blockSize, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, false },
        { "a note before the block's start", { { -5, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, true },
        { "two notes on other channels at the first sample", { { 0, juce::MidiMessage::noteOn (16, 1, (juce::uint8) 127) }, { 0, juce::MidiMessage::noteOn (7, 90, (juce::uint8) 5) } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (sameSamples (render (c.events, midiLeftOver), c.restartsAtStart ? noteAtStart : withoutMidi));
        EXPECT_FALSE (midiLeftOver);
    }
}
} // namespace
