#include "RenderFixture.h"

#include "support/PermissionBits.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace quillfern::test;

juce::StringArray namesAddedSince (const juce::StringArray& before, juce::StringArray after)
{
    for (const auto& name : before)
        after.removeString (name);

    return after;
}

// A standard MIDI file from its parts: the header's six bytes (and any extra ones) and
// the tracks' event bytes, each made a track chunk.
juce::MemoryBlock midiFile (int type, const std::vector<std::vector<juce::uint8>>& tracks, int numTracks = -1,
                            const std::vector<juce::uint8>& headerExtra = {})
{
    juce::MemoryOutputStream out;
    const auto header = 6 + (int) headerExtra.size();
    out.write ("MThd", 4);
    out.writeIntBigEndian (header);
    out.writeShortBigEndian ((short) type);
    out.writeShortBigEndian ((short) (juce::uint16) (numTracks < 0 ? (int) tracks.size() : numTracks));
    out.writeShortBigEndian (96); // ticks per quarter note
    out.write (headerExtra.data(), headerExtra.size());

    for (const auto& track : tracks)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) track.size());
        out.write (track.data(), track.size());
    }

    return out.getMemoryBlock();
}

// Note-ons at 0, 0.25 and 0.75 s (120 BPM), then the end of the track.
const std::vector<juce::uint8> threeNotes { 0, 0x90, 60, 100, 48, 0x90, 62, 100, 96, 0x90, 64, 100, 0, 0xff, 0x2f, 0 };

std::vector<juce::uint8> withEvents (std::vector<juce::uint8> track, std::initializer_list<juce::uint8> inserted)
{
    track.insert (track.end() - 4, inserted); // before the end of the track
    return track;
}

class RenderErrors : public RenderFolder
{
protected:
    void SetUp() override
    {
        RenderFolder::SetUp();
        writeAudio (file ("in.wav"), makeSignal (2, 2000), 44100.0);
        writeAudio (file ("three.wav"), makeSignal (3, 500), 44100.0);
        file ("text.wav").replaceWithText ("this is not audio");
        file ("other.qf").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<Quillfern product=\"Another Effect\" version=\"1.0.0\"><Parameters/></Quillfern>\n");
        file ("broken.qf").replaceWithText ("not xml at all");
    }

    void writeMidi (const char* name, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (file (name).replaceWithData (data.getData(), data.getSize()));
    }
};

TEST_F (RenderErrors, eachFailureGivesOneLineAndNoOutputFile)
{
    // Damage after the first note: the render stops rather than play the notes before it.
    writeMidi ("delta5.mid", midiFile (0, { withEvents (threeNotes, { 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 65, 100 }) }));
    auto metaPastTrack = threeNotes;
    metaPastTrack.resize (metaPastTrack.size() - 4);
    metaPastTrack.insert (metaPastTrack.end(), { 0, 0xff, 0x01, 0x20, 'a', 'b' });
    writeMidi ("meta-past.mid", midiFile (0, { metaPastTrack }));
    writeMidi ("no-status.mid", midiFile (0, { { 0, 60, 100, 0, 0xff, 0x2f, 0 } }));
    writeMidi ("cut-note.mid", midiFile (0, { { 0, 0x90, 60 } }));
    writeMidi ("sysex-past.mid", midiFile (0, { { 0, 0xf0, 0x7f, 1, 2 } }));

    const struct
    {
        const char* arguments;
        const char* message;
    } cases[] {
        { "missing.wav out.wav", "input file not found" },
        { "text.wav out.wav", "cannot read the audio format" },
        { "three.wav out.wav", "must be mono or stereo" },
        { "--set Loudness=3 in.wav out.wav", "unknown parameter \"Loudness\"" },
        { "--set PitchDepth=150 in.wav out.wav", "value out of range -100 to 100: PitchDepth=150" },
        { "--set Speed=0.05 in.wav out.wav", "value out of range 0.1 to 10: Speed=0.05" },
        { "--set PanSource=3 in.wav out.wav", "value out of range 0 to 2: PanSource=3" },
        { "--set PanSource=W in.wav out.wav", "not a choice of PanSource" },
        { "--set Intensity=loud in.wav out.wav", "not a number: Intensity=loud" },
        { "--set Intensity in.wav out.wav", "--set needs ID=VALUE" },
        { "--preset missing.qf in.wav out.wav", "preset file not found" },
        { "--preset other.qf in.wav out.wav", "not an Orvel v3 preset" },
        { "--preset broken.qf in.wav out.wav", "not XML" },
        { "--block-size 0 in.wav out.wav", "--block-size needs a whole number" },
        { "--tail -1 in.wav out.wav", "--tail needs a number of seconds" },
        { "--tail 1e16 in.wav out.wav", "--tail needs a number of seconds from 0 to 3600" },
        { "--tail 3600.001 in.wav out.wav", "--tail needs a number of seconds from 0 to 3600" },
        { "--tail inf in.wav out.wav", "--tail needs a number of seconds from 0 to 3600" },
        { "--tail nan in.wav out.wav", "--tail needs a number of seconds from 0 to 3600" },
        { "--bits 32 in.wav out.flac", "FLAC output cannot have 32 bits" },
        { "--bits 0 in.wav out.wav", "--bits needs 16, 24 or 32" },
        { "--bits 8 in.wav out.wav", "--bits needs 16, 24 or 32" },
        { "--set Seed=1.5 in.wav out.wav", "not a whole number: Seed=1.5" },
        { "--set Seed=998.9 in.wav out.wav", "not a whole number: Seed=998.9" },
        { "in.wav out.mp3", "the output must be a .wav or .flac file" },
        { "in.wav", "expected an input and an output file" },
        { "--loud in.wav out.wav", "unknown option --loud" },
        { "in.wav nowhere/out.wav", "cannot write beside the output file" },
        { "--set NoteRestart=On --midi delta5.mid in.wav out.wav", "the MIDI file is damaged (a delta time longer than four bytes" },
        { "--set NoteRestart=On --midi meta-past.mid in.wav out.wav", "the MIDI file is damaged (a meta event running past its track)" },
        { "--set NoteRestart=On --midi no-status.mid in.wav out.wav", "the MIDI file is damaged (data bytes without a status)" },
        { "--set NoteRestart=On --midi cut-note.mid in.wav out.wav", "the MIDI file is damaged (an event running past its track)" },
        { "--set NoteRestart=On --midi sysex-past.mid in.wav out.wav", "the MIDI file is damaged (a system-exclusive event running past its track)" },
    };

    const auto before = fileNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        juce::StringArray arguments;
        arguments.addTokens (c.arguments, " ", "");
        arguments = [&] {
            juce::StringArray absolute;

            for (const auto& a : arguments)
                absolute.add (a.containsChar ('.') && ! a.startsWith ("-") && ! a.containsChar ('=') ? file (a).getFullPathName() : a);

            return absolute;
        }();

        const auto run = runRender (arguments);
        const auto output = run.output.trimEnd();

        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (output.startsWith ("orvel-render: ")) << output;
        EXPECT_TRUE (output.contains (c.message)) << output;
        EXPECT_FALSE (output.containsChar ('\n')) << output;
        EXPECT_EQ (fileNames(), before) << "an output or temporary file was left behind";
    }
}

// The renderer reads a preset exactly as the plug-in does: nothing the plug-in refuses
// is applied, nothing blocks, and each refusal says why in one line.
TEST_F (RenderErrors, hostilePresetFilesAreRefusedWithTheReason)
{
    const auto preset = [] (const juce::String& prolog, const juce::String& params) {
        return prolog + "<Quillfern product=\"Orvel v3\"><Parameters>" + params + "</Parameters></Quillfern>";
    };
    const auto speed = juce::String ("<PARAM id=\"Speed\" value=\"4\"/>");

    const struct
    {
        const char* name;
        juce::String text;
        const char* message;
    } cases[] {
        { "deep.qf", preset ({}, juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000)), "cannot read preset file (not XML)" },
        { "entity.qf", preset ("<!DOCTYPE Quillfern [ <!ENTITY v \"4\"> ]>", "<PARAM id=\"Speed\" value=\"&v;\"/>"), "cannot read preset file (not XML)" },
        { "repeated.qf", preset ({}, "<PARAM id=\"Speed\" value=\"4\" value=\"5\"/>"), "cannot read preset file (not XML)" },
        { "external.qf", preset ("<!DOCTYPE Quillfern [ <!ENTITY % p SYSTEM \"other.qf\"> %p; ]>", speed), "cannot read preset file (not XML)" },
        { "zero.qf", preset ("<!DOCTYPE Quillfern SYSTEM \"/dev/zero\">", "<PARAM id=\"Speed\" value=\"&z;\"/>"), "cannot read preset file (not XML)" },
        { "hang.qf", "<Quillfern product=\"Orvel v3\">&<Parameters><?x?>o;</Parameters></Quillfern>", "cannot read preset file (not XML)" },
        { "pipe.qf", {}, "cannot read preset file (not a regular file)" },
        { "device.qf", {}, "cannot read preset file (not a regular file)" },
        { "locked.qf", preset ({}, speed), "cannot read preset file (no read permission)" },
    };

    for (const auto& c : cases)
    {
        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (file (c.name).replaceWithText (c.text));
        }
    }

    ASSERT_EQ (mkfifo (file ("pipe.qf").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("device.qf"), false));
    ASSERT_EQ (chmod (file ("locked.qf").getFullPathName().toRawUTF8(), 0), 0);
    const auto before = fileNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderRun run;
        // As a user bound by the file's permission bits, even when the test runs as root.
        quillfern::test::withChildProcessesBoundByPermissionBits ([&] {
            run = runRender ({ "--preset", file (c.name).getFullPathName(), file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
        });
        const auto output = run.output.trimEnd();

        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (output, "orvel-render: " + juce::String (c.message) + ": " + file (c.name).getFullPathName());
        EXPECT_EQ (fileNames(), before) << "an output or temporary file was left behind";
    }
}

// Renders in.wav's longer sibling with Note Restart On and audible depths, with the MIDI
// file given (none for nullptr); the output file's bytes, empty when the render failed.
class MidiRenders : public RenderErrors
{
protected:
    void SetUp() override
    {
        RenderErrors::SetUp();
        writeAudio (file ("second.wav"), makeSignal (2, 44100), 44100.0);
    }

    juce::StringArray arguments (const char* midiName) const
    {
        juce::StringArray result { "--set", "NoteRestart=On", "--set", "PitchDepth=80", "--set", "FlangerDepth=70", "--set", "LevelDepth=90" };

        if (midiName != nullptr)
            result.addArray (juce::StringArray { "--midi", file (midiName).getFullPathName() });

        result.addArray (juce::StringArray { file ("second.wav").getFullPathName(), file ("out.wav").getFullPathName() });
        return result;
    }

    juce::MemoryBlock render (const char* midiName)
    {
        const auto run = runRender (arguments (midiName));
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock data;
        file ("out.wav").loadFileAsData (data);
        file ("out.wav").deleteFile();
        return data;
    }
};

// What the standard allows renders as its plain form: a header longer than six bytes (the
// rest is skipped), a chunk of another kind before the track, 32768 and 65535 tracks.
TEST_F (MidiRenders, unusualButValidFilesPlayTheirNotes)
{
    writeMidi ("plain.mid", midiFile (1, { threeNotes }));
    writeMidi ("long-header.mid", midiFile (1, { threeNotes }, -1, { 0, 0, 0, 0 }));

    auto alien = midiFile (1, { threeNotes });
    const char alienChunk[] { 'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 7, 7 };
    alien.insert (alienChunk, sizeof (alienChunk), 14);
    writeMidi ("other-chunk.mid", alien);

    for (const auto numTracks : { 32768, 65535 })
    {
        std::vector<std::vector<juce::uint8>> tracks ((size_t) numTracks, std::vector<juce::uint8> { 0, 0xff, 0x2f, 0 });
        tracks.back() = threeNotes;
        writeMidi (numTracks == 32768 ? "tracks-32768.mid" : "tracks-65535.mid", midiFile (1, tracks));
    }

    const auto plain = render ("plain.mid");
    ASSERT_GT (plain.getSize(), 0u);
    ASSERT_NE (plain, render (nullptr)) << "the notes must be audible";

    for (const auto* name : { "long-header.mid", "other-chunk.mid", "tracks-32768.mid", "tracks-65535.mid" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (render (name), plain);
    }
}

// A million note-ons on one tick (running status, three bytes each) take no longer than a
// few seconds: neither reading them nor handing them to the block is quadratic.
TEST_F (MidiRenders, aMillionNotesOnOneTickRenderInSeconds)
{
    std::vector<juce::uint8> track { 0, 0x90, 60, 100 };
    track.reserve (3000010);

    for (int i = 1; i < 1000000; ++i)
        track.insert (track.end(), { 0, 60, 100 });

    track.insert (track.end(), { 0, 0xff, 0x2f, 0 });
    writeMidi ("million.mid", midiFile (0, { track }));

    const auto run = runRenderWithin (10000, arguments ("million.mid"));
    EXPECT_EQ (run.exitCode, 0) << run.output;
}

// The largest file the reader takes (64 MiB), some 22 million note-ons a tick apart, renders
// within a gibibyte of address space; were it ever refused, then in one line naming it.
TEST_F (MidiRenders, theLargestFileRendersWithinAGibibyte)
{
    constexpr size_t largest = 64 << 20;
    const auto trackBytes = largest - 14 - 8;
    std::vector<juce::uint8> track { 0, 0x90, 60, 100 };
    track.reserve (trackBytes);
    const auto remaining = trackBytes - track.size() - 4; // the end of the track last

    // Notes of three bytes (a delta of one tick, running status) fill it, after up to two of
    // four bytes (a delta of two bytes) that take up what three-byte notes cannot.
    for (size_t i = 0; i < remaining % 3; ++i)
        track.insert (track.end(), { 0x81, 0x00, 60, 100 });

    while (track.size() < trackBytes - 4)
        track.insert (track.end(), { 1, 60, 100 });

    track.insert (track.end(), { 0, 0xff, 0x2f, 0 });
    writeMidi ("largest.mid", midiFile (0, { track }));
    ASSERT_EQ (file ("largest.mid").getSize(), (juce::int64) largest);

    // The same start, cut after a few seconds' notes: what the one-second input hears.
    std::vector<juce::uint8> firstNotes (track.begin(), track.begin() + 4 + 4 * (std::ptrdiff_t) (remaining % 3) + 3 * 2000);
    firstNotes.insert (firstNotes.end(), { 0, 0xff, 0x2f, 0 });
    writeMidi ("first-notes.mid", midiFile (0, { firstNotes }));
    const auto expected = render ("first-notes.mid");
    ASSERT_NE (expected, render (nullptr)) << "the notes must be audible";

    // An abort is no exit code to JUCE's ChildProcess: a render that worked prints nothing.
    juce::StringArray command { "prlimit", "--as=" + juce::String (1 << 30), "--", ORVEL_RENDER_BINARY };
    command.addArray (arguments ("largest.mid"));
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (command));
    const auto output = process.readAllProcessOutput().trimEnd();
    ASSERT_TRUE (process.waitForProcessToFinish (120000));

    if (output.isEmpty())
    {
        EXPECT_EQ (process.getExitCode(), 0u);
        juce::MemoryBlock rendered;
        file ("out.wav").loadFileAsData (rendered);
        EXPECT_EQ (rendered, expected);
    }
    else
    {
        EXPECT_NE (process.getExitCode(), 0u);
        EXPECT_TRUE (output.startsWith ("orvel-render: ") && output.endsWith (": " + file ("largest.mid").getFullPathName())) << output;
        EXPECT_FALSE (output.containsChar ('\n')) << output;
    }
}

TEST_F (RenderErrors, aFailedRenderLeavesAnExistingOutputUntouched)
{
    const auto target = file ("out.wav");
    target.replaceWithText ("an earlier render");

    const auto run = runRender ({ "--set", "PitchDepth=101", file ("in.wav").getFullPathName(), target.getFullPathName() });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    EXPECT_EQ (fileNames(), (juce::StringArray { "broken.qf", "in.wav", "other.qf", "out.wav", "text.wav", "three.wav" }));
}

TEST_F (RenderErrors, successReplacesTheOutputAndPrintsNothingWithoutATerminal)
{
    const auto target = file ("out.wav");
    target.replaceWithText ("an earlier render");

    const auto run = runRender ({ "--tail", "0.01", file ("in.wav").getFullPathName(), target.getFullPathName() });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "") << "the progress bar is for terminals only";

    double sampleRate = 0.0;
    const auto rendered = readAudio (target, &sampleRate);
    EXPECT_EQ (rendered.getNumChannels(), 2);
    EXPECT_EQ (rendered.getNumSamples(), 2000 + 441);
    EXPECT_EQ (sampleRate, 44100.0);
    EXPECT_EQ (fileNames(), (juce::StringArray { "broken.qf", "in.wav", "other.qf", "out.wav", "text.wav", "three.wav" }));
}
TEST_F (RenderErrors, anOutputThatIsTheInputIsRefusedAndTheInputKept)
{
    const auto input = file ("in.wav");
    const auto preset = file ("preset.wav"); // a preset file may carry any name
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Quillfern product=\"Orvel v3\" version=\"" ORVEL_VERSION_STRING "\"><Parameters/></Quillfern>\n");
    ASSERT_TRUE (file ("sub").createDirectory());
    ASSERT_TRUE (input.createSymbolicLink (file ("link.wav"), false));
    ASSERT_EQ (link (input.getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);

    juce::MemoryBlock inputBytes;
    ASSERT_TRUE (input.loadFileAsData (inputBytes));
    const auto presetText = preset.loadFileAsString();
    const auto before = fileNames();

    const auto path = [this] (const char* name) { return file (name).getFullPathName(); };
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] {
        { { path ("in.wav"), path ("in.wav") }, "the output is the input file" },
        { { path ("in.wav"), path ("sub") + "/../in.wav" }, "the output is the input file" },
        { { path ("in.wav"), path ("link.wav") }, "the output is the input file" },
        { { path ("link.wav"), path ("in.wav") }, "the output is the input file" },
        { { path ("in.wav"), path ("hard.wav") }, "the output is the input file" },
        { { "--preset", path ("preset.wav"), path ("in.wav"), path ("preset.wav") }, "the output is the preset file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runRender (c.arguments);
        const auto output = run.output.trimEnd();

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (output.startsWith ("orvel-render: " + juce::String (c.message))) << output;
        EXPECT_FALSE (output.containsChar ('\n')) << output;

        juce::MemoryBlock bytesAfter;
        EXPECT_TRUE (input.loadFileAsData (bytesAfter));
        EXPECT_TRUE (bytesAfter == inputBytes) << "the input was changed";
        EXPECT_EQ (preset.loadFileAsString(), presetText);
        EXPECT_TRUE (file ("link.wav").isSymbolicLink());
        EXPECT_EQ (fileNames(), before);
    }
}

// A sample count is checked before anything is rendered: beyond what the format counts the
// file would be corrupt, and the render would run for days. A file can state any sample rate.
TEST_F (RenderErrors, anOutputLongerThanItsFormatHoldsIsRefused)
{
    writeAudio (file ("fast.wav"), makeSignal (2, 100), 2.0e9);
    const auto before = fileNames();

    const auto run = runRender ({ "--tail", "3600", file ("fast.wav").getFullPathName(), file ("out.flac").getFullPathName() });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.output.trimEnd(), "orvel-render: the output would be too long for FLAC: " + file ("out.flac").getFullPathName());
    EXPECT_EQ (fileNames(), before);
}

// Replacing a folder would delete an empty one; a pipe would be replaced by a file.
TEST_F (RenderErrors, anOutputThatIsNoFileIsRefusedAndKept)
{
    ASSERT_TRUE (file ("empty.wav").createDirectory());
    ASSERT_TRUE (file ("full.wav").createDirectory());
    ASSERT_TRUE (file ("full.wav").getChildFile ("take.wav").replaceWithText ("kept"));
    ASSERT_EQ (mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    const auto before = fileNames();

    const struct
    {
        const char* name;
        const char* message;
    } cases[] {
        { "empty.wav", "the output is a folder, not a file" },
        { "full.wav", "the output is a folder, not a file" },
        { "pipe.wav", "the output is a pipe, not a file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runRenderWithin (20000, { file ("in.wav").getFullPathName(), file (c.name).getFullPathName() });

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.output.trimEnd(), "orvel-render: " + juce::String (c.message) + ": " + file (c.name).getFullPathName());
        EXPECT_EQ (fileNames(), before);
    }

    EXPECT_TRUE (file ("empty.wav").isDirectory());
    EXPECT_EQ (file ("full.wav").getChildFile ("take.wav").loadFileAsString(), "kept");
    struct stat status
    {};
    ASSERT_EQ (stat (file ("pipe.wav").getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
}

// A name the file system takes must do as an output, up to 255 bytes, also in characters of
// several bytes each: the hidden temporary beside it is shortened to fit.
TEST_F (RenderErrors, theLongestOutputNamesWork)
{
    const auto before = fileNames();
    const juce::String umlaut (juce::CharPointer_UTF8 ("\xc3\xbc"));

    for (const auto& name : { juce::String::repeatedString ("a", 236) + ".wav",
                              juce::String::repeatedString ("b", 250) + ".wav",
                              juce::String::repeatedString (umlaut, 125) + ".flac" })
    {
        SCOPED_TRACE (juce::String ((int) name.getNumBytesAsUTF8()) + " bytes");
        ASSERT_LE ((int) name.getNumBytesAsUTF8(), 255);
        const auto target = file (name);
        const auto run = runRender ({ file ("in.wav").getFullPathName(), target.getFullPathName() });

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readAudio (target).getNumSamples(), 2000);
        EXPECT_EQ (namesAddedSince (before, fileNames()), juce::StringArray { name });
        target.deleteFile();
    }
}

// The size limit makes writes fail as on a full disk, in the header, within the data and at
// the very last byte, which the file stream would write out only as it closes.
TEST_F (RenderErrors, aWriteThatFailsKeepsTheOldOutputAndLeavesNoTemporary)
{
    for (const auto* name : { "out.wav", "out.flac" })
    {
        SCOPED_TRACE (name);
        const auto target = file (name);
        const juce::StringArray arguments { "--tail", "0.5", file ("in.wav").getFullPathName(), target.getFullPathName() };

        ASSERT_EQ (runRender (arguments).exitCode, 0);
        const auto fullSize = (rlim_t) target.getSize();
        target.replaceWithText ("an earlier render");
        const auto before = fileNames();

        for (const auto limit : { (rlim_t) 0, (rlim_t) 30, fullSize / 2, fullSize - 1 })
        {
            SCOPED_TRACE ("limit " + juce::String ((juce::int64) limit) + " of " + juce::String ((juce::int64) fullSize));
            const auto run = runRender (arguments, limit);
            const auto output = run.output.trimEnd();

            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (output.startsWith ("orvel-render: writing failed: " + target.getFullPathName() + " (")) << output;
            EXPECT_FALSE (output.containsChar ('\n')) << output;
            EXPECT_EQ (target.loadFileAsString(), "an earlier render");
            EXPECT_EQ (fileNames(), before) << "a temporary file was left behind";
        }

        // Room for exactly the whole file is enough.
        EXPECT_EQ (runRender (arguments, fullSize).exitCode, 0);
        EXPECT_EQ ((rlim_t) target.getSize(), fullSize);
        EXPECT_EQ (readAudio (target).getNumSamples(), 2000 + 22050);
        EXPECT_EQ (fileNames(), before);
        target.deleteFile();
    }
}

// A killed render cannot clean up: what it leaves must not pass for audio or a preset in any
// file list, and must sit beside the target so that the final move is a rename.
TEST_F (RenderErrors, aKilledRenderLeavesNothingThatLooksLikeTheOutput)
{
    for (const auto* name : { "out.wav", "out.flac" })
    {
        SCOPED_TRACE (name);
        const auto before = fileNames();
        juce::ChildProcess process;

        // An hour of tail keeps it busy far longer than the test waits.
        ASSERT_TRUE (startRender (process, { "--tail", "3600", file ("in.wav").getFullPathName(), file (name).getFullPathName() }));

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (namesAddedSince (before, fileNames()).isEmpty() && process.isRunning() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        EXPECT_TRUE (process.isRunning()) << process.readAllProcessOutput();
        process.kill();
        process.waitForProcessToFinish (10000);

        const auto added = namesAddedSince (before, fileNames());
        ASSERT_EQ (added.size(), 1) << added.joinIntoString (" ");
        const auto& left = added[0];
        EXPECT_TRUE (left.startsWith (".")) << left;

        for (const auto* extension : { ".wav", ".flac", ".qf" })
            EXPECT_FALSE (left.endsWithIgnoreCase (extension)) << left;

        file (left).deleteFile();
    }
}
} // namespace
