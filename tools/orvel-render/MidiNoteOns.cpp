#include "MidiNoteOns.h"

#include "common/SmallRegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillfern
{
namespace
{
// A MIDI file holds a few hundred kilobytes at most.
constexpr juce::int64 maxFileSize = 64 << 20;

// Notes later than this many seconds into the song lie beyond any render: they are left
// out, which also keeps the exact time arithmetic well inside 64 bits.
constexpr juce::int64 latestSecond = 100000000; // about three years

constexpr juce::int64 microsecondsPerSecond = 1000000;
constexpr juce::int64 defaultTempo = 500000; // microseconds per quarter note: 120 BPM

juce::uint32 readBigEndian (const juce::uint8* bytes, int numBytes)
{
    juce::uint32 value = 0;

    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | bytes[i];

    return value;
}

struct TempoChange
{
    double tick;
    juce::int64 microsecondsPerQuarter;
};

struct TickedNote
{
    double tick;
    juce::MidiMessage message;
};
} // namespace

juce::String MidiNoteOns::read (const juce::File& file, const RenderTimeline& timeline)
{
    notes.clear();
    const auto path = file.getFullPathName();
    juce::MemoryBlock data;
    const auto problem = readSmallRegularFile (file, data, maxFileSize);

    if (problem == SmallFileProblem::notFound)
        return "MIDI file not found: " + path;

    if (problem != SmallFileProblem::none)
        return "cannot read the MIDI file (" + describe (problem) + "): " + path;

    const auto reason = readData (data.getData(), data.getSize(), timeline);

    if (reason.isEmpty())
        return {};

    return reason + ": " + path;
}

juce::String MidiNoteOns::readData (const void* data, size_t size, const RenderTimeline& timeline)
{
    notes.clear();

    const auto sampleRate = timeline.sampleRate;

    if (! (sampleRate >= 1.0 && sampleRate <= 10000000.0 && sampleRate == std::floor (sampleRate)))
        return "MIDI notes need a whole number of samples per second, not " + juce::String (sampleRate);

    // The header and the chunk sizes are checked here, so that a file cut short or of an
    // unsupported kind gets its own reason; JUCE's reader then parses the tracks.
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size < 8 || std::memcmp (bytes, "MThd", 4) != 0)
        return "not a standard MIDI file";

    const auto headerLength = readBigEndian (bytes + 4, 4);

    if (headerLength < 6 || size < 8 + (size_t) headerLength)
        return "the MIDI file is damaged (its header is cut short)";

    const auto fileType = readBigEndian (bytes + 8, 2);
    const auto numTracks = (int) readBigEndian (bytes + 10, 2);
    const auto division = readBigEndian (bytes + 12, 2);

    if (fileType == 2)
        return "type 2 MIDI files (independent patterns) are not supported, only types 0 and 1";

    if (fileType > 2 || (fileType == 0 && numTracks != 1))
        return "the MIDI file is damaged (type " + juce::String (fileType) + " with " + juce::String (numTracks) + " tracks)";

    if ((division & 0x8000) != 0)
        return "MIDI files timed in SMPTE frames are not supported, only ticks per quarter note";

    if (division == 0)
        return "the MIDI file is damaged (zero ticks per quarter note)";

    auto used = (size_t) 8 + headerLength;

    for (int track = 0; track < numTracks; ++track)
    {
        if (size - used < 8 || readBigEndian (bytes + used + 4, 4) > size - used - 8)
            return "the MIDI file is truncated (it ends inside track " + juce::String (track + 1) + " of " + juce::String (numTracks) + ")";

        used += 8 + readBigEndian (bytes + used + 4, 4);
    }

    // Bytes after the last track are not JUCE's to judge: other readers ignore them too.
    juce::MemoryInputStream stream (data, used, false);
    juce::MidiFile file;

    if (! file.readFrom (stream, false))
        return "the MIDI file is damaged";

    std::vector<TempoChange> tempos;
    std::vector<TickedNote> ticked;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* event : *file.getTrack (t))
        {
            const auto& message = event->message;

            if (message.isTempoMetaEvent())
            {
                const auto* tempo = message.getMetaEventData();

                if (message.getMetaEventLength() != 3)
                    return "the MIDI file is damaged (a tempo event of " + juce::String (message.getMetaEventLength()) + " bytes)";

                const auto microseconds = (juce::int64) readBigEndian (tempo, 3);

                if (microseconds == 0)
                    return "the MIDI file is damaged (a tempo of zero microseconds per quarter note)";

                tempos.push_back ({ message.getTimeStamp(), microseconds });
            }
            else if (message.isNoteOn())
            {
                ticked.push_back ({ message.getTimeStamp(), message });
            }
        }
    }

    // Stable: a later track's tempo at the same tick wins, notes at one tick keep their tracks' order.
    std::stable_sort (tempos.begin(), tempos.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort (ticked.begin(), ticked.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });

    // Song time in microseconds x ticks per quarter note, so every tick adds a whole number.
    const auto ticksPerQuarter = (juce::int64) division;
    const auto timeUnitsPerSecond = microsecondsPerSecond * ticksPerQuarter;
    const auto latestTime = latestSecond * timeUnitsPerSecond;
    const auto rate = (juce::int64) sampleRate;
    const auto startSample = (juce::int64) std::llround (timeline.startSeconds * sampleRate);
    const auto preRollLength = (juce::int64) std::llround (timeline.preRollSeconds * sampleRate);

    auto segmentTick = 0.0;
    juce::int64 segmentTime = 0;
    auto tempo = defaultTempo;
    size_t nextTempo = 0;

    // The time at tick, within the current segment; false once it is past the latest.
    const auto timeAt = [&] (double tick, juce::int64& time) {
        const auto elapsedTicks = tick - segmentTick;

        if (elapsedTicks > (double) ((latestTime - segmentTime) / tempo))
            return false;

        time = segmentTime + (juce::int64) elapsedTicks * tempo;
        return true;
    };

    for (const auto& note : ticked)
    {
        auto reachable = true;

        while (reachable && nextTempo < tempos.size() && tempos[nextTempo].tick <= note.tick)
        {
            reachable = timeAt (tempos[nextTempo].tick, segmentTime);
            segmentTick = tempos[nextTempo].tick;
            tempo = tempos[nextTempo].microsecondsPerQuarter;
            ++nextTempo;
        }

        juce::int64 time = 0;

        if (! reachable || ! timeAt (note.tick, time))
            break;

        // time x rate / timeUnitsPerSecond to the nearest sample, ties up, in two parts so
        // that no product leaves 64 bits.
        const auto wholeSeconds = time / timeUnitsPerSecond;
        const auto remainder = time % timeUnitsPerSecond;
        const auto songSample = wholeSeconds * rate + (2 * remainder * rate + timeUnitsPerSecond) / (2 * timeUnitsPerSecond);

        if (songSample >= startSample)
            notes.push_back ({ preRollLength + (songSample - startSample), note.message });
    }

    return {};
}

void MidiNoteOns::addToBlock (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples) const
{
    const auto first = std::lower_bound (notes.begin(), notes.end(), blockStart,
                                         [] (const Note& note, juce::int64 position) { return note.position < position; });

    for (auto note = first; note != notes.end() && note->position < blockStart + numSamples; ++note)
        midi.addEvent (note->message, (int) (note->position - blockStart));
}
} // namespace quillfern
