#include "MidiNoteOns.h"

#include "common/SmallRegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
    juce::int64 tick;
    juce::uint32 order;
    juce::uint32 microsecondsPerQuarter;
};

// One track's events, read straight from the file's bytes: note-ons into notes (their
// tick in position), tempo changes into tempos. Returns "" or what is damaged.
juce::String readTrack (const juce::uint8* data, size_t size, std::vector<MidiNoteOns::Note>& notes, std::vector<TempoChange>& tempos)
{
    size_t at = 0;
    juce::int64 tick = 0;
    juce::uint8 runningStatus = 0;

    // A variable-length quantity: at most four bytes, as the standard allows.
    const auto readLength = [&] (juce::uint32& value) {
        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            if (at == size)
                return false;

            const auto byte = data[at++];
            value = (value << 7) | (byte & 0x7fu);

            if ((byte & 0x80) == 0)
                return true;
        }

        return false;
    };

    while (at < size)
    {
        juce::uint32 delta = 0;

        if (! readLength (delta))
            return "a delta time longer than four bytes or cut short";

        tick += delta;

        if (at == size)
            return "an event cut short";

        auto status = data[at];

        if (status >= 0x80)
            ++at;
        else if (runningStatus != 0)
            status = runningStatus; // running status: the data bytes follow at once
        else
            return "data bytes without a status";

        if (status == 0xff || status == 0xf0 || status == 0xf7)
        {
            if (status == 0xff && at++ == size)
                return "a meta event cut short";

            const auto type = status == 0xff ? data[at - 1] : 0;
            juce::uint32 length = 0;

            if (! readLength (length) || length > size - at)
                return status == 0xff ? "a meta event running past its track" : "a system-exclusive event running past its track";

            if (status == 0xff && type == 0x51)
            {
                if (length != 3)
                    return "a tempo event of " + juce::String (length) + " bytes";

                const auto microseconds = readBigEndian (data + at, 3);

                if (microseconds == 0)
                    return "a tempo of zero microseconds per quarter note";

                tempos.push_back ({ tick, (juce::uint32) tempos.size(), microseconds });
            }

            at += length;

            if (status == 0xff && type == 0x2f)
                break; // end of track: what follows is not the track's
        }
        else if (status >= 0xf0)
        {
            // System common and real-time messages have no place in a file; skipped by their length.
            at += status == 0xf2 ? 2u : (status == 0xf1 || status == 0xf3) ? 1u
                                                                           : 0u;

            if (at > size)
                return "an event running past its track";
        }
        else
        {
            runningStatus = status;
            const auto kind = status & 0xf0;
            const auto dataBytes = (kind == 0xc0 || kind == 0xd0) ? 1u : 2u;

            if (dataBytes > size - at)
                return "an event running past its track";

            if (kind == 0x90 && data[at + 1] != 0)
            {
                if (notes.size() == std::numeric_limits<juce::uint32>::max())
                    return "more notes than can be counted";

                notes.push_back ({ tick, (juce::uint32) notes.size(), { status, data[at], data[at + 1] } });
            }

            at += dataBytes;
        }
    }

    return {};
}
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

    // Read from the bytes in place, holding only the note-ons and the tempo changes: a file
    // of the largest size read stays within a few hundred megabytes, and every damage the
    // reader meets stops it with its reason.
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

    // Chunks of other kinds are skipped, as the standard asks; the header's own extra bytes too.
    auto used = (size_t) 8 + headerLength;
    std::vector<TempoChange> tempos;

    // At most one note-on per three bytes (a delta and two data bytes under running status)
    // and one tempo per seven: room reserved once, so the vectors never grow by copying.
    notes.reserve ((size - used) / 3 + 1);
    tempos.reserve ((size - used) / 7 + 1);

    for (int track = 0; track < numTracks;)
    {
        const auto where = " (it ends inside track " + juce::String (track + 1) + " of " + juce::String (numTracks) + ")";

        if (size - used < 8 || readBigEndian (bytes + used + 4, 4) > size - used - 8)
        {
            notes = {};
            return "the MIDI file is truncated" + where;
        }

        const auto length = (size_t) readBigEndian (bytes + used + 4, 4);

        if (std::memcmp (bytes + used, "MTrk", 4) == 0)
        {
            const auto damage = readTrack (bytes + used + 8, length, notes, tempos);

            if (damage.isNotEmpty())
            {
                notes = {};
                return "the MIDI file is damaged (" + damage + ")";
            }

            ++track;
        }

        used += 8 + length;
    }

    // Ordered by tick, ties by their place in the file: a later track's tempo at the same
    // tick wins, notes at one tick keep their tracks' order. The orders are unique, so an
    // unstable sort in place gives the stable order without a second copy of the notes.
    const auto byTickThenOrder = [] (const auto& a, const auto& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; };
    std::sort (tempos.begin(), tempos.end(), byTickThenOrder);
    std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.position != b.position ? a.position < b.position : a.order < b.order; });

    // Song time in microseconds x ticks per quarter note, so every tick adds a whole number.
    const auto ticksPerQuarter = (juce::int64) division;
    const auto timeUnitsPerSecond = microsecondsPerSecond * ticksPerQuarter;
    const auto latestTime = latestSecond * timeUnitsPerSecond;
    const auto rate = (juce::int64) sampleRate;
    const auto startSample = (juce::int64) std::llround (timeline.startSeconds * sampleRate);
    const auto preRollLength = (juce::int64) std::llround (timeline.preRollSeconds * sampleRate);

    juce::int64 segmentTick = 0;
    juce::int64 segmentTime = 0;
    auto tempo = defaultTempo;
    size_t nextTempo = 0;

    // The time at tick, within the current segment; false once it is past the latest.
    const auto timeAt = [&] (juce::int64 tick, juce::int64& time) {
        const auto elapsedTicks = tick - segmentTick;

        if (elapsedTicks > (latestTime - segmentTime) / tempo)
            return false;

        time = segmentTime + elapsedTicks * tempo;
        return true;
    };

    // Each note's tick becomes its position in place; the notes kept move to the front.
    size_t kept = 0;

    for (const auto& note : notes)
    {
        auto reachable = true;

        while (reachable && nextTempo < tempos.size() && tempos[nextTempo].tick <= note.position)
        {
            reachable = timeAt (tempos[nextTempo].tick, segmentTime);
            segmentTick = tempos[nextTempo].tick;
            tempo = (juce::int64) tempos[nextTempo].microsecondsPerQuarter;
            ++nextTempo;
        }

        juce::int64 time = 0;

        if (! reachable || ! timeAt (note.position, time))
            break;

        // time x rate / timeUnitsPerSecond to the nearest sample, ties up, in two parts so
        // that no product leaves 64 bits.
        const auto wholeSeconds = time / timeUnitsPerSecond;
        const auto remainder = time % timeUnitsPerSecond;
        const auto songSample = wholeSeconds * rate + (2 * remainder * rate + timeUnitsPerSecond) / (2 * timeUnitsPerSecond);

        if (songSample >= startSample)
        {
            auto placed = note;
            placed.position = preRollLength + (songSample - startSample);
            notes[kept++] = placed;
        }
    }

    notes.resize (kept);
    return {};
}

void MidiNoteOns::addToBlock (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples) const
{
    jassert (midi.isEmpty());
    const auto first = std::lower_bound (notes.begin(), notes.end(), blockStart,
                                         [] (const Note& note, juce::int64 position) { return note.position < position; });
    auto last = first;

    while (last != notes.end() && last->position < blockStart + numSamples)
        ++last;

    // MidiBuffer::addEvent looks for its place from the buffer's start, which makes
    // thousands of notes in one block quadratic. The notes are in time order, so they are
    // written after each other in the buffer's own layout (its public data: the sample
    // position as int32, the size as uint16, the bytes).
    constexpr auto eventSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16) + 3);
    midi.data.resize ((int) (last - first) * eventSize);
    auto* out = midi.data.begin();

    for (auto note = first; note != last; ++note, out += eventSize)
    {
        juce::writeUnaligned<juce::int32> (out, (juce::int32) (note->position - blockStart));
        juce::writeUnaligned<juce::uint16> (out + sizeof (juce::int32), 3);
        std::memcpy (out + sizeof (juce::int32) + sizeof (juce::uint16), note->bytes, 3);
    }
}
} // namespace quillfern
