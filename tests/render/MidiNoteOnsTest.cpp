#include <gtest/gtest.h>

#include "MidiNoteOns.h"

#include <vector>

namespace
{
using quillfern::MidiNoteOns;
using quillfern::RenderTimeline;

struct TickedEvent
{
    double tick;
    juce::MidiMessage message;
};

juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage tempo (int microsecondsPerQuarter)
{
    return juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter);
}

// A file of the given type; each inner list is one track, its events timed in ticks.
juce::MemoryBlock makeMidiFile (int type, int ticksPerQuarter, const std::vector<std::vector<TickedEvent>>& tracks)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);

    for (const auto& events : tracks)
    {
        juce::MidiMessageSequence sequence;

        for (const auto& event : events)
            sequence.addEvent (event.message, event.tick);

        file.addTrack (sequence);
    }

    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, type));
    return out.getMemoryBlock();
}

std::vector<juce::int64> positionsOf (const MidiNoteOns& notes)
{
    std::vector<juce::int64> positions;

    for (const auto& note : notes.getNotes())
        positions.push_back (note.position);

    return positions;
}

std::vector<juce::int64> read (const juce::MemoryBlock& data, const RenderTimeline& timeline)
{
    MidiNoteOns notes;
    const auto problem = notes.readData (data.getData(), data.getSize(), timeline);
    EXPECT_EQ (problem, "");
    return positionsOf (notes);
}

// 120 BPM for the first two quarter notes, then 240 BPM: the notes after the change come
// twice as fast, timed from where the change sits, not from the file's start.
TEST (MidiNoteOns, followsATempoChangeMidFile)
{
    const auto data = makeMidiFile (1, 480, {
                                                { { 0, tempo (500000) }, { 960, tempo (250000) } },
                                                { { 0, noteOn (1, 60, 100) }, { 480, noteOn (1, 62, 100) }, { 960, noteOn (1, 64, 100) }, { 1440, noteOn (1, 65, 100) }, { 2400, noteOn (1, 67, 100) } },
                                            });

    EXPECT_EQ (read (data, { 48000.0 }), (std::vector<juce::int64> { 0, 24000, 48000, 60000, 84000 }));

    // JUCE's own conversion of the same file to seconds agrees.
    juce::MemoryInputStream stream (data, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream));
    file.convertTimestampTicksToSeconds();
    EXPECT_DOUBLE_EQ (file.getTrack (1)->getEventPointer (3)->message.getTimeStamp(), 1.25);
}

// Without a tempo event the file runs at 120 BPM; a change sitting on a note's own tick
// times that note by the tempo before it.
TEST (MidiNoteOns, startsAtOneHundredAndTwentyBeatsPerMinute)
{
    const auto data = makeMidiFile (0, 96, { { { 96, noteOn (1, 60, 1) }, { 192, noteOn (1, 60, 1) }, { 192, tempo (1000000) }, { 288, noteOn (1, 60, 1) } } });

    EXPECT_EQ (read (data, { 44100.0 }), (std::vector<juce::int64> { 22050, 44100, 88200 }));
}

// The same notes as one track (type 0) or spread over tracks and channels (type 1) come out
// as one list in time order; velocity 0 is a note-off, and note-offs are no notes.
TEST (MidiNoteOns, mergesTracksAndChannelsAndSkipsNoteOffs)
{
    const std::vector<TickedEvent> conductor { { 0, tempo (600000) } };
    const std::vector<TickedEvent> drums { { 0, noteOn (10, 36, 127) }, { 50, noteOn (10, 36, 0) }, { 200, noteOn (10, 38, 90) }, { 210, juce::MidiMessage::noteOff (10, 38) } };
    const std::vector<TickedEvent> bass { { 100, noteOn (2, 40, 80) }, { 150, juce::MidiMessage::noteOff (2, 40) }, { 200, noteOn (2, 43, 80) }, { 300, noteOn (2, 45, 0) } };

    std::vector<TickedEvent> oneTrack;

    for (const auto* events : { &conductor, &drums, &bass })
        oneTrack.insert (oneTrack.end(), events->begin(), events->end());

    // 100 ticks at 96 per quarter of 0.6 s: 0.625 s, 30000 samples at 48 kHz.
    const std::vector<juce::int64> expected { 0, 30000, 60000, 60000 };

    EXPECT_EQ (read (makeMidiFile (0, 96, { oneTrack }), { 48000.0 }), expected);
    EXPECT_EQ (read (makeMidiFile (1, 96, { conductor, drums, bass }), { 48000.0 }), expected);

    MidiNoteOns notes;
    const auto data = makeMidiFile (1, 96, { conductor, drums, bass });
    ASSERT_EQ (notes.readData (data.getData(), data.getSize(), { 48000.0 }), "");
    EXPECT_EQ (notes.getNotes()[1].message().getChannel(), 2);
    EXPECT_EQ (notes.getNotes()[1].message().getNoteNumber(), 40);
    EXPECT_EQ (notes.getNotes()[1].message().getVelocity(), 80);
}

// A note's sample is the nearest to its exact time; a time exactly between two samples
// goes to the later one. One tick of one microsecond makes the fractions exact.
TEST (MidiNoteOns, roundsToTheNearestSampleWithTiesToTheLater)
{
    const struct
    {
        double sampleRate;
        double tick;
        juce::int64 sample;
    } cases[] {
        { 500000.0, 1, 1 }, // 0.5: a tie, up
        { 500000.0, 3, 2 }, // 1.5: a tie, up
        { 500000.0, 4, 2 },
        { 400000.0, 1, 0 },      // 0.4
        { 400000.0, 2, 1 },      // 0.8
        { 600000.0, 1, 1 },      // 0.6
        { 44100.0, 11337, 500 }, // 499.9617
        { 44100.0, 11350, 501 }, // 500.535
    };

    for (const auto& c : cases)
    {
        const auto data = makeMidiFile (0, 1, { { { 0, tempo (1) }, { c.tick, noteOn (1, 60, 100) } } });
        EXPECT_EQ (read (data, { c.sampleRate }), (std::vector<juce::int64> { c.sample })) << c.sampleRate << " Hz, tick " << c.tick;
    }
}

// The song start and the pre-roll are rounded to samples on their own, as the renderer
// rounds them; notes before the start are not played, and none lands in the pre-roll.
TEST (MidiNoteOns, placesNotesAfterTheStartAndThePreRoll)
{
    // Quarter notes at 120 BPM: 0, 0.5, 1, 1.5 and 2 s.
    const auto data = makeMidiFile (0, 96, { { { 0, noteOn (1, 60, 100) }, { 96, noteOn (1, 60, 100) }, { 192, noteOn (1, 60, 100) }, { 288, noteOn (1, 60, 100) }, { 384, noteOn (1, 60, 100) } } });

    const struct
    {
        RenderTimeline timeline;
        std::vector<juce::int64> positions;
    } cases[] {
        { { 44100.0, 0.0, 0.0 }, { 0, 22050, 44100, 66150, 88200 } },
        { { 44100.0, 1.0, 0.0 }, { 0, 22050, 44100 } },
        { { 44100.0, 1.0, 0.25 }, { 11025, 33075, 55125 } },
        { { 44100.0, 0.0, 2.0 }, { 88200, 110250, 132300, 154350, 176400 } },
        // 0.99999 s is sample 44099.56, so the start is sample 44100 and the note at 1 s its first.
        { { 44100.0, 0.99999, 0.0 }, { 0, 22050, 44100 } },
        { { 44100.0, 1.00002, 0.0 }, { 22049, 44099 } }, // sample 44100.88: the start is 44101
        { { 44100.0, 3.0, 0.5 }, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (read (data, c.timeline), c.positions) << "start " << c.timeline.startSeconds << ", pre-roll " << c.timeline.preRollSeconds;
}

// Every note goes to the one block that holds its position, at its offset there; a note on
// a block's first sample belongs to that block, not to the one before.
TEST (MidiNoteOns, handsEachNoteToItsBlock)
{
    const auto data = makeMidiFile (0, 96, { { { 0, noteOn (1, 60, 100) }, { 4, noteOn (1, 61, 100) }, { 4, noteOn (1, 62, 100) }, { 50, noteOn (1, 63, 100) } } });
    MidiNoteOns notes;
    ASSERT_EQ (notes.readData (data.getData(), data.getSize(), { 49152.0 }), ""); // a tick is 256 samples
    ASSERT_EQ (positionsOf (notes), (std::vector<juce::int64> { 0, 1024, 1024, 12800 }));

    std::vector<std::pair<juce::int64, int>> received; // (block start + offset, note)

    for (juce::int64 blockStart = 0; blockStart < 20000; blockStart += 512)
    {
        juce::MidiBuffer midi;
        notes.addToBlock (midi, blockStart, 512);

        for (const auto metadata : midi)
        {
            EXPECT_LT (metadata.samplePosition, 512);
            received.emplace_back (blockStart + metadata.samplePosition, metadata.getMessage().getNoteNumber());
        }
    }

    EXPECT_EQ (received, (std::vector<std::pair<juce::int64, int>> { { 0, 60 }, { 1024, 61 }, { 1024, 62 }, { 12800, 63 } }));
}

// Bytes after the last track are ignored, as other readers ignore them.
TEST (MidiNoteOns, ignoresBytesAfterTheLastTrack)
{
    auto data = makeMidiFile (0, 96, { { { 96, noteOn (1, 60, 100) } } });
    data.append ("\0\0junk", 6);
    EXPECT_EQ (read (data, { 44100.0 }), (std::vector<juce::int64> { 22050 }));
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
    {
        const auto byte = (char) v;
        block.append (&byte, 1);
    }

    return block;
}

TEST (MidiNoteOns, refusesWhatItCannotReadWithAReason)
{
    const auto valid = makeMidiFile (1, 96, { { { 0, tempo (500000) } }, { { 96, noteOn (1, 60, 100) }, { 960, noteOn (1, 60, 100) } } });
    auto truncated = valid;
    truncated.setSize (valid.getSize() - 5);

    juce::MidiFile smpteFile;
    smpteFile.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence track;
    track.addEvent (noteOn (1, 60, 100), 10);
    smpteFile.addTrack (track);
    juce::MemoryOutputStream smpte;
    smpteFile.writeTo (smpte, 0);

    const struct
    {
        juce::MemoryBlock data;
        const char* reason;
    } cases[] {
        { {}, "not a standard MIDI file" },
        { juce::MemoryBlock ("RIFF\0\0\0\0WAVEfmt ", 16), "not a standard MIDI file" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0 }), "the MIDI file is damaged (its header is cut short)" },
        { truncated, "the MIDI file is truncated (it ends inside track 2 of 2)" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0 }),
          "the MIDI file is truncated (it ends inside track 2 of 3)" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0 }),
          "type 2 MIDI files (independent patterns) are not supported, only types 0 and 1" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 2, 0, 96 }), "the MIDI file is damaged (type 0 with 2 tracks)" },
        { smpte.getMemoryBlock(), "MIDI files timed in SMPTE frames are not supported, only ticks per quarter note" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 'M', 'T', 'r', 'k', 0, 0, 0, 0 }),
          "the MIDI file is damaged (zero ticks per quarter note)" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 6, 0, 0xff, 0x51, 2, 7, 0xa1 }),
          "the MIDI file is damaged (a tempo event of 2 bytes)" },
        { bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 7, 0, 0xff, 0x51, 3, 0, 0, 0 }),
          "the MIDI file is damaged (a tempo of zero microseconds per quarter note)" },
    };

    for (const auto& c : cases)
    {
        MidiNoteOns notes;
        EXPECT_EQ (notes.readData (c.data.getData(), c.data.getSize(), { 44100.0 }), c.reason);
        EXPECT_TRUE (notes.getNotes().empty());
    }

    MidiNoteOns notes;
    EXPECT_EQ (notes.readData (valid.getData(), valid.getSize(), { 44100.5 }), "MIDI notes need a whole number of samples per second, not 44100.5");
    EXPECT_EQ (notes.readData (valid.getData(), valid.getSize(), { 44100.0 }), "");
    EXPECT_EQ (notes.getNotes().size(), 2u);
}

TEST (MidiNoteOns, namesTheFileItCannotRead)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("midi-notes", "", false);
    ASSERT_TRUE (folder.createDirectory());

    const auto missing = folder.getChildFile ("missing.mid");
    const auto text = folder.getChildFile ("notes.mid");
    ASSERT_TRUE (text.replaceWithText ("C D E F G"));
    const auto midi = folder.getChildFile ("song.mid");
    const auto data = makeMidiFile (0, 96, { { { 96, noteOn (1, 60, 100) } } });
    ASSERT_TRUE (midi.replaceWithData (data.getData(), data.getSize()));

    MidiNoteOns notes;
    EXPECT_EQ (notes.read (missing, { 44100.0 }), "MIDI file not found: " + missing.getFullPathName());
    EXPECT_EQ (notes.read (folder, { 44100.0 }), "cannot read the MIDI file (not a regular file): " + folder.getFullPathName());
    EXPECT_EQ (notes.read (text, { 44100.0 }), "not a standard MIDI file: " + text.getFullPathName());
    EXPECT_EQ (notes.read (midi, { 44100.0 }), "");
    EXPECT_EQ (positionsOf (notes), (std::vector<juce::int64> { 22050 }));

    folder.deleteRecursively();
}
} // namespace
