#include "RenderFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestPlayHead.h"
#include "support/TestSignals.h"
#include "processor/PluginProcessor.h"

namespace
{
using namespace quillfern::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Setting
{
    const char* id;
    const char* value;
};

const Setting settings[] {
    { "Motion", "Song" },
    { "Sync", "On" },
    { "Rate", "1/8" },
    { "PitchDepth", "60" },
    { "FilterDepth", "-40" },
    { "FlangerDepth", "50" },
    { "Seed", "42" },
};

// The passage exported by a host from the start position: offline, as an export runs, and
// from the first block after the preparation, as orvel-render runs (the smoothers' glide
// from construction is part of both).
// A pre-roll runs silence first with the transport stopped at the start position, as an
// export does; only what follows is returned.
// Notes go to the block that holds their sample, counted from the passage's first sample,
// and need Note Restart On to be heard.
struct HostNote
{
    int sample;
    juce::MidiMessage message;
};

juce::AudioBuffer<float> playInVst3 (const juce::AudioBuffer<float>& input, double startSeconds, double bpm,
                                     const char* motion = "Song", int preRollSamples = 0, double rate = sampleRate,
                                     const std::vector<HostNote>& notes = {})
{
    juce::VST3PluginFormat format;
    auto instance = loadVst3 (format, builtVst3Bundle(), rate, blockSize);

    if (instance == nullptr)
        return {};

    QuillfernTemplateAudioProcessor reference; // the plain-to-normalised mapping of each setting

    for (const auto& s : settings)
    {
        auto* own = reference.valueTreeState.getParameter (s.id);
        const auto normalised = own->getValueForText (juce::String (s.id) == "Motion" ? motion : s.value);

        for (auto* p : instance->getParameters())
            if (p->getName (100) == own->getName (100))
                p->setValue (normalised);
    }

    if (! notes.empty())
        for (auto* p : instance->getParameters())
            if (p->getName (100) == "Note Restart")
                p->setValue (1.0f);

    TestPlayHead playHead;
    playHead.sampleRate = rate;
    playHead.bpm = bpm;
    instance->setPlayHead (&playHead);
    instance->setNonRealtime (true);
    instance->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    playHead.playing = false;
    playHead.position = (juce::int64) std::llround (startSeconds * rate);

    for (int position = 0; position < preRollSamples; position += blockSize)
    {
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, std::min (blockSize, preRollSamples - position));
        view.clear();
        instance->processBlock (view, midi);
    }

    playHead.playing = true;

    for (int position = 0; position < input.getNumSamples(); position += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);

        for (int c = 0; c < 2; ++c)
            view.copyFrom (c, 0, input, c, position, n);

        midi.clear();

        for (const auto& note : notes)
            if (note.sample >= position && note.sample < position + n)
                midi.addEvent (note.message, note.sample - position);

        instance->processBlock (view, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, position, view, c, 0, n);

        playHead.position += n;
    }

    instance->releaseResources();
    instance.reset();
    pumpMessages (20);
    return output;
}

class RenderFromPosition : public RenderFolder
{
};

TEST_F (RenderFromPosition, aRenderFromThirtySecondsEqualsTheHostPlayingFromThere)
{
    const auto input = file ("in.wav");
    const auto output = file ("out.wav");
    writeAudio (input, makeSignal (2, (int) (2 * sampleRate)), sampleRate);

    juce::StringArray arguments { "--start", "30", "--tempo", "100", "--block-size", juce::String (blockSize) };

    for (const auto& s : settings)
        arguments.addArray ({ "--set", juce::String (s.id) + "=" + s.value });

    arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });
    const auto run = runRender (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readAudio (output);
    const auto hosted = playInVst3 (readAudio (input), 30.0, 100.0);
    ASSERT_EQ (hosted.getNumSamples(), rendered.getNumSamples()) << "the VST3 bundle did not load or process";

    // And the render from 0 differs: the start position is what made them agree.
    const auto fromZero = playInVst3 (readAudio (input), 0.0, 100.0);
    EXPECT_EQ (differingSamples (rendered, hosted), 0);
    EXPECT_GT (differingSamples (rendered, fromZero), rendered.getNumSamples());
}

// Song's motion repeats every three hours: a render from a later period is the render from
// the same place in the first, and one that plays through the horizon is what the host
// plays there. At 8 kHz the checkpoints of the three hours take a fraction of a second.
TEST_F (RenderFromPosition, pastTheHorizonARenderRepeatsTheFirstPeriodAndEqualsTheHost)
{
    constexpr double rate = 8000.0;
    constexpr double horizonSeconds = 3 * 3600.0;
    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (2, (int) (2 * rate)), rate);

    const auto render = [&] (double startSeconds, const char* name) {
        juce::StringArray arguments { "--start", juce::String (startSeconds, 6), "--tempo", "100", "--block-size", juce::String (blockSize) };

        for (const auto& s : settings)
            arguments.addArray ({ "--set", juce::String (s.id) + "=" + s.value });

        arguments.addArray ({ input.getFullPathName(), file (name).getFullPathName() });
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (file (name));
    };

    const auto first = render (30.0, "first.wav");
    const auto sixth = render (5 * horizonSeconds + 30.0, "sixth.wav");
    ASSERT_EQ (first.getNumSamples(), (int) (2 * rate));
    ASSERT_EQ (sixth.getNumSamples(), first.getNumSamples());
    EXPECT_EQ (differingSamples (sixth, first), 0);

    // A second before the horizon to a second after it, with the return to the start point
    // on the horizon's sample, in the middle of a block.
    const auto across = render (horizonSeconds - 1.0 - 100.0 / rate, "across.wav");
    const auto hosted = playInVst3 (readAudio (input), horizonSeconds - 1.0 - 100.0 / rate, 100.0, "Song", 0, rate);
    ASSERT_EQ (hosted.getNumSamples(), across.getNumSamples()) << "the VST3 bundle did not load or process";
    EXPECT_EQ (differingSamples (across, hosted), 0);
    EXPECT_GT (differingSamples (across, first), across.getNumSamples());
}

TEST_F (RenderFromPosition, aPreRollIsRunStoppedAndLeftOutSoRestartEqualsTheHost)
{
    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (2, (int) sampleRate), sampleRate);
    constexpr int preRollSamples = 24000 + 100; // not a whole number of blocks

    const auto render = [&] (const char* motion, const char* preRoll, const char* name) {
        juce::StringArray arguments { "--start", "3", "--tempo", "100", "--block-size", juce::String (blockSize), "--pre-roll", preRoll };

        for (const auto& s : settings)
            arguments.addArray ({ "--set", juce::String (s.id) + "=" + (juce::String (s.id) == "Motion" ? motion : s.value) });

        arguments.addArray ({ input.getFullPathName(), file (name).getFullPathName() });
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (file (name));
    };

    const auto preRoll = juce::String (preRollSamples / sampleRate, 9);
    const auto restart = render ("Restart", preRoll.toRawUTF8(), "restart.wav");
    const auto restartWithout = render ("Restart", "0", "restart0.wav");
    const auto hosted = playInVst3 (readAudio (input), 3.0, 100.0, "Restart", preRollSamples);
    ASSERT_EQ (restart.getNumSamples(), (int) sampleRate) << "the pre-roll is not written";
    ASSERT_EQ (hosted.getNumSamples(), restart.getNumSamples()) << "the VST3 bundle did not load or process";

    // Without the pre-roll the smoothers are still gliding when the passage starts.
    EXPECT_EQ (differingSamples (restart, hosted), 0);
    EXPECT_GT (differingSamples (restart, restartWithout), 0);
}

// A type 1 file at 480 ticks per quarter note: 120 BPM (24000 samples a quarter), then
// 240 BPM from the second beat on (12000). Rendered from 0.1 s after a 0.05 s pre-roll, the
// notes sound where a host playing the same notes from there gives them.
TEST_F (RenderFromPosition, midiNoteOnsRestartAsTheHostsNotesDoAfterTheStartAndPreRoll)
{
    juce::MidiMessageSequence tempoTrack, noteTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960.0);

    const std::pair<double, int> notes[] {
        { 80.0, -1 },      // sample 4000, before the start (4800): not played
        { 240.0, 7200 },   // sample 12000
        { 1000.0, 44200 }, // sample 48000 + 40 ticks at 240 BPM = 49000
        { 1440.0, 55200 }, // sample 60000
        { 1441.0, 55225 }, // in the same block
    };

    std::vector<HostNote> hostNotes;

    for (const auto& [tick, sample] : notes)
    {
        const auto message = juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100);
        noteTrack.addEvent (message, tick);
        noteTrack.addEvent (juce::MidiMessage::noteOff (2, 60), tick + 1.0);

        if (sample >= 0)
            hostNotes.push_back ({ sample, message });
    }

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (tempoTrack);
    midiFile.addTrack (noteTrack);
    const auto notesFile = file ("notes.mid");
    {
        juce::FileOutputStream out (notesFile);
        ASSERT_TRUE (out.openedOk() && midiFile.writeTo (out, 1));
    }

    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (2, 72000), sampleRate);
    constexpr int preRollSamples = 2400;

    const auto render = [&] (bool withNotes, const char* name) {
        juce::StringArray arguments { "--start", "0.1", "--tempo", "100", "--block-size", juce::String (blockSize), "--pre-roll", "0.05",
                                      "--set", "NoteRestart=On" };

        if (withNotes)
            arguments.addArray ({ "--midi", notesFile.getFullPathName() });

        for (const auto& s : settings)
            arguments.addArray ({ "--set", juce::String (s.id) + "=" + (juce::String (s.id) == "Motion" ? "Restart" : s.value) });

        arguments.addArray ({ input.getFullPathName(), file (name).getFullPathName() });
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (file (name));
    };

    const auto rendered = render (true, "notes.wav");
    const auto hosted = playInVst3 (readAudio (input), 0.1, 100.0, "Restart", preRollSamples, sampleRate, hostNotes);
    ASSERT_EQ (rendered.getNumSamples(), 72000);
    ASSERT_EQ (hosted.getNumSamples(), rendered.getNumSamples()) << "the VST3 bundle did not load or process";

    auto mismatches = 0, first = -1;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            if (rendered.getSample (c, i) != hosted.getSample (c, i))
            {
                ++mismatches;
                first = first < 0 ? i : std::min (first, i);
            }

    EXPECT_EQ (mismatches, 0) << "first at sample " << first;

    // Without the file nothing restarts: the output is the same up to the first note only.
    const auto withoutNotes = render (false, "plain.wav");
    auto firstDifference = -1;

    for (int i = 0; i < withoutNotes.getNumSamples() && firstDifference < 0; ++i)
        for (int c = 0; c < 2; ++c)
            if (withoutNotes.getSample (c, i) != rendered.getSample (c, i))
                firstDifference = i;

    EXPECT_EQ (firstDifference, 7200);
}

// A file that is no MIDI file stops the render with the reader's one-line reason, before
// anything is written.
TEST_F (RenderFromPosition, aMidiFileItCannotReadStopsTheRender)
{
    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (1, 1000), sampleRate);
    file ("text.mid").replaceWithText ("not MIDI at all");

    const struct
    {
        juce::StringArray midi;
        juce::String message;
    } cases[] {
        { { "--midi", file ("missing.mid").getFullPathName() }, "orvel-render: MIDI file not found: " + file ("missing.mid").getFullPathName() },
        { { "--midi", file ("text.mid").getFullPathName() }, "orvel-render: not a standard MIDI file: " + file ("text.mid").getFullPathName() },
        { { "--midi", folder.getFullPathName() }, "orvel-render: cannot read the MIDI file" },
        { { "--midi" }, "orvel-render: --midi needs a MIDI file" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray arguments { input.getFullPathName(), file ("out.wav").getFullPathName() };
        arguments.addArray (c.midi);
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.startsWith (c.message)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // Rendering onto the MIDI file would replace it.
    const auto both = file ("both.wav");
    both.replaceWithText ("MThd");
    const auto run = runRender ({ "--midi", both.getFullPathName(), input.getFullPathName(), both.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.output.trim(), "orvel-render: the output is the MIDI file: " + both.getFullPathName());
    EXPECT_EQ (both.loadFileAsString(), "MThd");
}

TEST_F (RenderFromPosition, startPreRollAndTempoNeedNumbers)
{
    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (1, 1000), sampleRate);

    const struct
    {
        const char* option;
        const char* value;
        const char* message;
    } cases[] {
        { "--start", "soon", "--start needs a number of seconds" },
        { "--start", "1000000000.5", "--start needs a number of seconds from -1000000000 to 1000000000" },
        { "--start", "-2e9", "--start needs a number of seconds from -1000000000 to 1000000000" },
        { "--start", "inf", "--start needs a number of seconds from -1000000000 to 1000000000" },
        { "--pre-roll", "-1", "--pre-roll needs a number of seconds from 0 to 60" },
        { "--pre-roll", "60.5", "--pre-roll needs a number of seconds from 0 to 60" },
        { "--tempo", "0", "--tempo needs a number of beats per minute above 0" },
        { "--tempo", "fast", "--tempo needs a number of beats per minute above 0" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRender ({ c.option, c.value, input.getFullPathName(), file ("out.wav").getFullPathName() });
        EXPECT_NE (run.exitCode, 0) << c.option << " " << c.value;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
}
} // namespace
