#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quillfern
{
// Where a render's samples lie: the input's first sample sits at song time startSeconds,
// and preRollSeconds of stopped transport are processed before it. Both are rounded to
// samples as the renderer rounds them.
struct RenderTimeline
{
    double sampleRate = 44100.0;
    double startSeconds = 0.0;
    double preRollSeconds = 0.0;
};

// The note-ons of a standard MIDI file (type 0 or 1, timed in ticks per quarter note) on a
// render's timeline: every channel and every track, merged in time order, each at the
// sample the processor sees it in, counted from the first processed sample (pre-roll
// included). A note-on with velocity 0 is a note-off and is left out, and so is every note
// before the song start: the transport plays from there, and none plays in the pre-roll.
//
// A note's song time comes from the file's tempo map (tempo changes in any track, 120 BPM
// until the first), computed exactly in whole microseconds per tick; its sample is the
// nearest one to that time, a tie going to the later sample. The song start becomes a
// sample on its own, so a note at the start time is always the input's first sample.
class MidiNoteOns
{
public:
    // 16 bytes: a file of the largest size read holds some 22 million notes.
    struct Note
    {
        juce::int64 position; // samples from the first processed one
        juce::uint32 order;   // its place in the file, track by track: orders notes on one sample
        juce::uint8 bytes[3]; // status (note-on and channel), key, velocity

        juce::MidiMessage message() const { return { bytes[0], bytes[1], bytes[2] }; }
    };

    // Reads a file; on failure the notes are empty. Returns "" or a one-line reason.
    juce::String read (const juce::File& file, const RenderTimeline& timeline);

    // The same for the bytes of a file; the reasons leave the name to the caller.
    juce::String readData (const void* data, size_t size, const RenderTimeline& timeline);

    const std::vector<Note>& getNotes() const noexcept { return notes; }

    // Adds the note-ons of the block that starts at blockStart (counted as the positions
    // are) to midi, each at its offset within the block; midi must be empty. In time
    // linear in the notes, however many share a sample.
    void addToBlock (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples) const;

private:
    std::vector<Note> notes;
};
} // namespace quillfern
