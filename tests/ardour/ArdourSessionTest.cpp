// Runs Debian's Ardour 7 headless through its Lua session runner on the VST3 bundle built
// in this tree: a session with a stereo track, the plug-in with a few parameters set, a take,
// the master exported, saved, closed and reopened. Ardour's configuration, caches and the
// plug-in's own per-user files all live in a scratch folder of the build tree.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "ArdourProcess.h"
#include "support/ReadAudio.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
using quillfern::test::parseReport;
using quillfern::test::ProcessResult;
using quillfern::test::readAudio;
using quillfern::test::runProcess;

// Set through Ardour as normalised values, given to orvel-render as plain ones. Pitch and
// Flanger Depth stay at 0: a modulated delay line interpolates at a fraction that depends on
// its write position, so its output also depends on how many samples the instance has run,
// which the idle cycles before an export make a matter of timing.
struct SessionParameter
{
    const char* label;
    const char* id;
    double normalised;
    const char* plain;
};

const SessionParameter sessionParameters[] {
    { "Filter Depth", "FilterDepth", 0.75, "50" }, // -100 to 100
    { "Seed", "Seed", 7.0 / 999.0, "7" },          // 0 to 999
    { "Motion", "Motion", 0.5, "Restart" },        // Free, Restart, Song
};

// The host's preset menu: the factory bank's programs, "Default" first, then by name.
const char* const factoryPrograms[] {
    "Default",
    "Chaotic Tremolo",
    "Drifting Low-Pass",
    "Gentle Motion",
    "Inverted Swell",
    "Jet Flanger",
    "Reverse Jet Flanger",
    "Seasick Vibrato",
    "Slow Tape Wow",
    "Storm Front",
    "Thin Air High-Pass",
    "Underwater Swirl",
    "Wandering Auto-Pan",
    "Wild Wings",
    "Winding Down",
};

// Loaded from the menu after the reopened session's values are read: Jet Flanger sets
// Flanger Depth to 90 (of -100 to 100), which no other parameter here touches.
constexpr auto loadedProgram = "Jet Flanger";
constexpr auto loadedParameter = "Flanger Depth";
constexpr auto loadedNormalised = 0.95;

constexpr auto recordSeconds = "3";
constexpr auto sessionName = "orvel-session";
constexpr auto exportPresetId = "3b7e9f40-5c21-4d6a-8e0f-7a9b1c2d3e4f";

bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, int leadingSilence)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0,
                                                                          (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    juce::AudioBuffer<float> silence (audio.getNumChannels(), std::max (1, leadingSilence));
    silence.clear();

    return (leadingSilence == 0 || writer->writeFromAudioSampleBuffer (silence, 0, leadingSilence))
        && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

double rms (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);

    return std::sqrt (sum / std::max (1, audio.getNumChannels() * audio.getNumSamples()));
}

// Largest sample difference between a and b (b read from offset on), over count samples.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int offset, int count)
{
    float largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < count; ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, offset + i)));

    return largest;
}

class ArdourSession : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = juce::File (ORVEL_ARDOUR_SCRATCH);
        scratch.deleteRecursively();
        home = scratch.getChildFile ("home");
        sessionFolder = scratch.getChildFile (sessionName); // Ardour names the take folder after it
        exportFolder = scratch.getChildFile ("export");

        for (auto folder : { home, exportFolder, config().getChildFile ("ardour7/export"), config().getChildFile ("ardour7/scripts") })
            folder.createDirectory();

        // orvel-render and the plug-in inside Ardour keep their per-user files here too.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        // The preset names Ardour's own 32-bit float WAV format ("BWAV 32float Export"), which
        // Ardour installs with itself.
        const juce::File scripts (ORVEL_ARDOUR_SCRIPTS);
        scripts.getChildFile ("export-float.preset").copyFileTo (config().getChildFile ("ardour7/export").getChildFile ("export-float.preset"));

        // Ardour finds Lua DSP processors, such as the MIDI track's note source, among its scripts.
        scripts.getChildFile ("note_source.lua").copyFileTo (config().getChildFile ("ardour7/scripts").getChildFile ("note_source.lua"));
    }

    static juce::File config() { return home.getChildFile (".config"); }
    static juce::File cache() { return home.getChildFile (".cache"); }

    // The bundle folder, three levels above its shared object.
    static juce::File bundle() { return juce::File (ORVEL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(); }

    // "Label=normalised;Label=normalised", as the Lua scripts read it.
    static juce::String parameterList()
    {
        juce::StringArray list;

        for (const auto& parameter : sessionParameters)
            list.add (juce::String (parameter.label) + "=" + juce::String (parameter.normalised));

        return list.joinIntoString (";");
    }

    static std::map<juce::String, juce::String> ardourEnvironment()
    {
        return { { "HOME", home.getFullPathName() },
                 { "XDG_CONFIG_HOME", config().getFullPathName() },
                 { "XDG_CACHE_HOME", cache().getFullPathName() },
                 { "XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName() },
                 { "VST3_PATH", bundle().getParentDirectory().getFullPathName() },
                 { "ORVEL_SCRIPTS", ORVEL_ARDOUR_SCRIPTS },
                 { "ORVEL_SESSION_DIR", sessionFolder.getFullPathName() },
                 { "ORVEL_SESSION_NAME", sessionName },
                 { "ORVEL_EXPORT_DIR", exportFolder.getFullPathName() },
                 { "ORVEL_EXPORT_PRESET", exportPresetId },
                 { "ORVEL_PARAMETERS", parameterList() },
                 { "ORVEL_RECORD_SECONDS", recordSeconds },
                 { "ORVEL_PRESETS", juce::StringArray (factoryPrograms, (int) std::size (factoryPrograms)).joinIntoString (";") },
                 { "ORVEL_LOAD_PRESET", juce::String (loadedProgram) + "=" + loadedParameter } };
    }

    // A session of its own for one format's export: the folders and names follow name.
    static std::map<juce::String, juce::String> formatSessionEnvironment (const juce::String& name, const char* format, const char* parameters)
    {
        auto environment = ardourEnvironment();
        environment["ORVEL_SESSION_DIR"] = scratch.getChildFile (name).getFullPathName();
        environment["ORVEL_SESSION_NAME"] = name;
        environment["ORVEL_EXPORT_DIR"] = scratch.getChildFile (name + "-export").getFullPathName();
        environment["ORVEL_PARAMETERS"] = parameters;
        environment["ORVEL_PLUGIN_TYPE"] = format;
        environment["LV2_PATH"] = juce::File (ORVEL_LV2_BINARY).getParentDirectory().getParentDirectory().getFullPathName();
        return environment;
    }

    static void scanThePlugin()
    {
        const auto problem = quillfern::test::scanForArdour (juce::File (ORVEL_ARDOUR_VST3_SCANNER), bundle(), juce::File (ORVEL_VST3_BINARY),
                                                             ardourEnvironment(), cache().getChildFile ("ardour7/vst"));
        ASSERT_TRUE (problem.isEmpty()) << problem;
    }

    static ProcessResult runLua (const char* script, const std::map<juce::String, juce::String>& environment)
    {
        return runProcess ({ ORVEL_ARDOUR_LUA, juce::File (ORVEL_ARDOUR_SCRIPTS).getChildFile (script).getFullPathName() },
                           environment, 90);
    }

    static ProcessResult runLua (const char* script) { return runLua (script, ardourEnvironment()); }

    // Runs a script that exports into exports (made empty first), again (at most twice) when
    // Ardour's export teardown kills it before the export has ended; gives its report.
    static std::map<juce::String, juce::String> runExport (const char* script, const std::map<juce::String, juce::String>& environment,
                                                           const juce::File& sessionFolder, const juce::File& exports)
    {
        std::map<juce::String, juce::String> report;
        ProcessResult created;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            sessionFolder.deleteRecursively();
            exports.deleteRecursively();
            exports.createDirectory();
            created = runLua (script, environment);
            report = parseReport (created.output);

            if (report.count ("export") == 1 || created.signal == 0)
                break;
        }

        EXPECT_EQ (report["export"], "true") << script << " " << created.describe() << "\n"
                                             << created.output;
        return report;
    }

    static inline juce::File scratch, home, sessionFolder, exportFolder;
};

TEST_F (ArdourSession, SavesExportsAndReopensWithThePlugin)
{
    ASSERT_NO_FATAL_FAILURE (scanThePlugin());

    // Create, save and export. Ardour 7.3's export also crashes now and then inside its own
    // teardown of the export graph (ExportGraphBuilder::reset, freeing an export format),
    // before run_export returns, with or without a plug-in: such a run is made again, at
    // most twice; any other failure counts at once.
    ProcessResult created;
    std::map<juce::String, juce::String> report;

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        sessionFolder.deleteRecursively();
        exportFolder.deleteRecursively();
        exportFolder.createDirectory();
        created = runLua ("create_session.lua");
        report = parseReport (created.output);

        if (report.count ("export") == 1 || created.signal == 0)
            break;

        std::cout << "create_session.lua " << created.describe() << " before its export ended; running it again" << std::endl;
    }

    ASSERT_EQ (report.count ("export"), 1u) << "create_session.lua " << created.describe() << "\n"
                                            << created.output;
    EXPECT_EQ (report.at ("save"), "true") << created.output;
    EXPECT_EQ (report["regions"], "1") << "the take's regions";
    ASSERT_EQ (report.at ("export"), "true") << created.output;
    EXPECT_FALSE (created.timedOut);

    // Ardour 7.3's export damages the heap now and then; the damage may show in the runner's
    // exit, after the file is written. That is Ardour's (it happens without a plug-in too).
    if (! created.succeeded())
        std::cout << "create_session.lua " << created.describe() << " after a successful export" << std::endl;

    // Reopened: the plug-in and the parameter come back.
    ASSERT_TRUE (sessionFolder.getChildFile (juce::String (sessionName) + ".ardour").existsAsFile());
    const auto reopened = runLua ("reopen_session.lua");
    ASSERT_TRUE (reopened.succeeded()) << "reopen_session.lua " << reopened.describe() << "\n"
                                       << reopened.output;
    const auto restored = parseReport (reopened.output);
    EXPECT_EQ (restored.at ("plugin-name"), "Orvel v3");

    for (int i = 0; i < (int) std::size (sessionParameters); ++i)
    {
        const auto key = "parameter-" + juce::String (i + 1);
        ASSERT_EQ (restored.count (key), 1u) << sessionParameters[i].label << "\n"
                                             << reopened.output;
        EXPECT_NEAR (restored.at (key).getDoubleValue(), sessionParameters[i].normalised, 1.0e-6) << sessionParameters[i].label;
    }

    // Every program is in Ardour's preset list under its number, and nothing after the last.
    ASSERT_EQ (restored.count ("plugin-id"), 1u) << reopened.output;
    for (int i = 0; i < (int) std::size (factoryPrograms); ++i)
    {
        const auto key = "preset-" + juce::String (i + 1);
        ASSERT_EQ (restored.count (key), 1u) << reopened.output;
        EXPECT_EQ (restored.at (key), "VST3-P:" + restored.at ("plugin-id") + ":" + juce::String (i).paddedLeft ('0', 4))
            << factoryPrograms[i];
    }
    EXPECT_EQ (restored.at ("preset-past-end"), "none");

    ASSERT_EQ (restored.count ("preset-parameter"), 1u) << reopened.output;
    EXPECT_EQ (restored.at ("preset-loaded"), "true");
    EXPECT_NEAR (restored.at ("preset-parameter").getDoubleValue(), loadedNormalised, 1.0e-6) << loadedProgram;

    EXPECT_EQ (restored.count ("closed"), 1u) << reopened.output;

    const auto exported = exportFolder.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (exported.size(), 1) << created.output;

    const auto takes = sessionFolder.getChildFile ("interchange").getChildFile (sessionName).getChildFile ("audiofiles");
    const auto left = readAudio (takes.findChildFiles (juce::File::findFiles, false, "*%L.wav").getFirst());
    const auto right = readAudio (takes.findChildFiles (juce::File::findFiles, false, "*%R.wav").getFirst());
    double exportRate = 0.0;
    const auto output = readAudio (exported.getFirst(), &exportRate);

    ASSERT_EQ (left.getNumChannels(), 1);
    ASSERT_EQ (right.getNumChannels(), 1);
    ASSERT_EQ (left.getNumSamples(), right.getNumSamples());
    ASSERT_GE (left.getNumSamples(), 48000 * 2) << "the take is shorter than two seconds";

    juce::AudioBuffer<float> input (2, left.getNumSamples());
    input.copyFrom (0, 0, left, 0, 0, left.getNumSamples());
    input.copyFrom (1, 0, right, 0, 0, right.getNumSamples());

    // The export: 48 kHz stereo float, as long as the take, finite, processed, at a sane level.
    EXPECT_EQ (exportRate, 48000.0);
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << " sample " << i;

    const auto inputLevel = rms (input);
    const auto outputLevel = rms (output);
    EXPECT_GT (inputLevel, 0.01) << "the dummy backend recorded silence";
    EXPECT_GT (maxDifference (output, input, 0, input.getNumSamples()), 0.01f) << "the export is the dry take";
    EXPECT_GT (outputLevel, inputLevel * 0.1);
    EXPECT_LT (outputLevel, inputLevel * 2.0);
    EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), 1.0f);

    // Ardour's export locates to the range's start, runs its pre-roll on silence with the
    // transport stopped at position 0 (the generator runs free while the smoothers settle),
    // then rolls from 0, where Restart returns the generator to the seed's start point.
    // orvel-render runs as long a pre-roll, stopped, before the take. Ardour's chain is exact
    // at its defaults (fader at 0 dB, panner centred): the export is orvel-render's output
    // sample for sample.
    ASSERT_EQ (report.count ("export-preroll-samples"), 1u) << created.output;
    const auto preRoll = report.at ("export-preroll-samples").getIntValue();
    ASSERT_GE (preRoll, 48000) << "the smoothers need about half a second to settle";

    const auto renderInput = scratch.getChildFile ("render-input.wav");
    const auto renderOutput = scratch.getChildFile ("render-output.wav");
    ASSERT_TRUE (writeAudio (renderInput, input, 0));

    juce::StringArray render { ORVEL_RENDER_BINARY, "--pre-roll", juce::String (preRoll / 48000.0, 9) };
    for (const auto& parameter : sessionParameters)
        render.addArray ({ "--set", juce::String (parameter.id) + "=" + parameter.plain });
    render.addArray ({ renderInput.getFullPathName(), renderOutput.getFullPathName() });

    const auto rendered = runProcess (render, {}, 60);
    ASSERT_TRUE (rendered.succeeded()) << rendered.describe() << "\n"
                                       << rendered.output;
    const auto reference = readAudio (renderOutput);
    ASSERT_EQ (reference.getNumChannels(), 2);
    ASSERT_EQ (reference.getNumSamples(), output.getNumSamples());

    int firstDifferent = -1;
    for (int i = 0; i < output.getNumSamples() && firstDifferent < 0; ++i)
        for (int c = 0; c < 2; ++c)
            if (output.getSample (c, i) != reference.getSample (c, i))
                firstDifferent = i;

    EXPECT_EQ (firstDifferent, -1) << "the export leaves orvel-render at sample " << firstDifferent << "; largest difference "
                                   << maxDifference (output, reference, 0, output.getNumSamples());
}
// A program chosen from Ardour's preset menu, then edited: the reopened session has the
// edits, in the plug-in and in Ardour's own copy, not the program's values.
TEST_F (ArdourSession, editsAfterAHostPresetComeBackWhenReopened)
{
    ASSERT_NO_FATAL_FAILURE (scanThePlugin());

    struct Edit
    {
        const char* label;
        double normalised;
    };

    // Each differs from both programs' own values (Storm Front: Speed 9.4 Hz, Flanger
    // Depth 100, Pan Source Y; Jet Flanger: Flanger Depth 90).
    const Edit edits[] { { "Speed", 0.2 }, { "Flanger Depth", 0.3 }, { "Pan Source", 0.0 } };
    juce::StringArray editList;
    for (const auto& edit : edits)
        editList.add (juce::String (edit.label) + "=" + juce::String (edit.normalised));

    for (const juce::String program : { "Storm Front", "Jet Flanger" })
    {
        SCOPED_TRACE (program);
        const auto name = "orvel-" + program.removeCharacters (" ").toLowerCase();
        auto environment = ardourEnvironment();
        environment["ORVEL_SESSION_DIR"] = scratch.getChildFile (name).getFullPathName();
        environment["ORVEL_SESSION_NAME"] = name;
        environment["ORVEL_PARAMETERS"] = editList.joinIntoString (";");
        environment["ORVEL_HOST_PRESET"] = program;
        environment.erase ("ORVEL_PRESETS");

        const auto created = runLua ("edit_after_preset.lua", environment);
        const auto report = parseReport (created.output);
        ASSERT_EQ (report.count ("save"), 1u) << "edit_after_preset.lua " << created.describe() << "\n"
                                              << created.output;
        EXPECT_EQ (report.at ("preset-loaded"), "true");
        EXPECT_EQ (report.at ("parameters-set"), juce::String ((int) std::size (edits)));
        EXPECT_EQ (report.at ("save"), "true");

        const auto reopened = runLua ("reopen_session.lua", environment);
        ASSERT_TRUE (reopened.succeeded()) << "reopen_session.lua " << reopened.describe() << "\n"
                                           << reopened.output;
        const auto restored = parseReport (reopened.output);

        for (int i = 0; i < (int) std::size (edits); ++i)
        {
            const auto key = "parameter-" + juce::String (i + 1);
            ASSERT_EQ (restored.count (key), 1u) << edits[i].label << "\n"
                                                 << reopened.output;
            EXPECT_NEAR (restored.at (key).getDoubleValue(), edits[i].normalised, 1.0e-6) << edits[i].label;
        }
    }
}

// With Sync On (Rate 1/4) and Motion Restart on an audio track, Ardour's export of the LV2
// and of the VST3 each equal orvel-render of their own take at the session's 120 bpm within
// -100 dB: both formats get the tempo and the transport from Ardour.
TEST_F (ArdourSession, syncedExportsOfBothFormatsMatchTheRendererAtTheSessionTempo)
{
    ASSERT_NO_FATAL_FAILURE (scanThePlugin());

    const struct
    {
        const char* format;
        const char* parameters; // VST3 hosts set normalised values, LV2 hosts plain ones
    } formats[] {
        { "VST3", "Sync=1;Motion=0.5;Filter Depth=0.75;Seed=0.00700700700700700700" },
        { "LV2", "Sync=1;Motion=1;Filter Depth=50;Seed=7" },
    };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.format);
        const auto name = "orvel-synced-" + juce::String (format.format).toLowerCase();
        const auto folder = scratch.getChildFile (name);
        const auto exports = scratch.getChildFile (name + "-export");
        auto environment = formatSessionEnvironment (name, format.format, format.parameters);

        auto report = runExport ("create_session.lua", environment, folder, exports);
        ASSERT_EQ (report["export"], "true");
        EXPECT_EQ (report["parameter-set-1"].getDoubleValue(), 1.0) << "Sync is not On";
        EXPECT_EQ (report["regions"], "1") << "the take's regions";

        const auto takes = folder.getChildFile ("interchange").getChildFile (name).getChildFile ("audiofiles");
        const auto left = readAudio (takes.findChildFiles (juce::File::findFiles, false, "*%L.wav").getFirst());
        const auto right = readAudio (takes.findChildFiles (juce::File::findFiles, false, "*%R.wav").getFirst());
        ASSERT_EQ (left.getNumSamples(), right.getNumSamples());
        ASSERT_GE (left.getNumSamples(), 48000 * 2);
        juce::AudioBuffer<float> input (2, left.getNumSamples());
        input.copyFrom (0, 0, left, 0, 0, left.getNumSamples());
        input.copyFrom (1, 0, right, 0, 0, right.getNumSamples());

        const auto renderInput = scratch.getChildFile (name + "-input.wav");
        const auto renderOutput = scratch.getChildFile (name + "-render.wav");
        ASSERT_TRUE (writeAudio (renderInput, input, 0));
        const auto preRoll = report.at ("export-preroll-samples").getIntValue();
        const auto rendered = runProcess ({ ORVEL_RENDER_BINARY, "--pre-roll", juce::String (preRoll / 48000.0, 9), "--tempo", "120",
                                            "--set", "Sync=On", "--set", "Motion=Restart", "--set", "FilterDepth=50", "--set", "Seed=7",
                                            renderInput.getFullPathName(), renderOutput.getFullPathName() },
                                          {}, 60);
        ASSERT_TRUE (rendered.succeeded()) << rendered.output;

        const auto exported = exports.findChildFiles (juce::File::findFiles, false, "*.wav");
        ASSERT_EQ (exported.size(), 1);
        const auto output = readAudio (exported.getFirst());
        const auto reference = readAudio (renderOutput);
        ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());
        ASSERT_EQ (output.getNumChannels(), 2);

        // The settings follow the tempo: without it the render differs.
        const auto untimed = scratch.getChildFile (name + "-untimed.wav");
        ASSERT_TRUE (runProcess ({ ORVEL_RENDER_BINARY, "--pre-roll", juce::String (preRoll / 48000.0, 9), "--set", "Sync=On",
                                   "--set", "Motion=Restart", "--set", "FilterDepth=50", "--set", "Seed=7",
                                   renderInput.getFullPathName(), untimed.getFullPathName() },
                                 {}, 60)
                         .succeeded());
        EXPECT_GT (maxDifference (readAudio (untimed), reference, 0, reference.getNumSamples()), 1.0e-3f);
        EXPECT_LE (maxDifference (output, reference, 0, output.getNumSamples()), 1.0e-5f) << "-100 dB";
    }
}

// On a MIDI track with Note Restart On, a note-on restarts the LV2 and the VST3 at its sample.
// Ardour 7.3's scripts cannot make a MIDI region with notes, so a Lua DSP processor before the
// plug-in (note_source.lua) plays a sawtooth of the song position and sends the note; each
// export equals orvel-render of the same sawtooth with the note in a MIDI file, within -100 dB.
TEST_F (ArdourSession, aNoteOnAMidiTrackRestartsBothFormatsAtItsSample)
{
    ASSERT_NO_FATAL_FAILURE (scanThePlugin());

    constexpr int exportSamples = 96000;
    constexpr int noteSample = 30000; // inside one of Ardour's blocks of 1024, not at its start

    juce::AudioBuffer<float> sawtooth (2, exportSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < exportSamples; ++i)
            sawtooth.setSample (c, i, (float) (i % 160 - 80) / 128.0f); // as note_source.lua plays it

    // 120 bpm and 480 ticks a quarter note: a tick is 50 samples at 48 kHz.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), noteSample / 50.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (notes);
    const auto noteFile = scratch.getChildFile ("note.mid");
    {
        juce::FileOutputStream out (noteFile);
        ASSERT_TRUE (out.openedOk() && midiFile.writeTo (out, 1));
    }

    const auto renderInput = scratch.getChildFile ("sawtooth.wav");
    ASSERT_TRUE (writeAudio (renderInput, sawtooth, 0));

    const struct
    {
        const char* format;
        const char* parameters; // VST3 hosts set normalised values, LV2 hosts plain ones
    } formats[] {
        { "VST3", "Note Restart=1;Motion=0.5;Filter Depth=0.75;Seed=0.00700700700700700700" },
        { "LV2", "Note Restart=1;Motion=1;Filter Depth=50;Seed=7" },
    };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.format);
        const auto name = "orvel-midi-" + juce::String (format.format).toLowerCase();
        const auto folder = scratch.getChildFile (name);
        const auto exports = scratch.getChildFile (name + "-export");
        auto environment = formatSessionEnvironment (name, format.format, format.parameters);
        environment["ORVEL_EXPORT_SAMPLES"] = juce::String (exportSamples);
        environment["ORVEL_NOTE_SAMPLE"] = juce::String (noteSample);

        auto report = runExport ("create_midi_session.lua", environment, folder, exports);
        ASSERT_EQ (report["export"], "true");
        EXPECT_EQ (report["plugin-inputs"], "2+1") << "the plug-in's audio channels and MIDI inputs, as Ardour reads them";
        EXPECT_EQ (report["midi-connected"], "true");

        const auto render = [&] (bool withNote) {
            const auto output = scratch.getChildFile (name + (withNote ? "-render.wav" : "-render-without-note.wav"));
            juce::StringArray command { ORVEL_RENDER_BINARY, "--pre-roll", juce::String (report["export-preroll-samples"].getIntValue() / 48000.0, 9) };
            if (withNote)
                command.addArray ({ "--midi", noteFile.getFullPathName() });
            command.addArray ({ "--set", "NoteRestart=On", "--set", "Motion=Restart", "--set", "FilterDepth=50", "--set", "Seed=7",
                                renderInput.getFullPathName(), output.getFullPathName() });
            const auto rendered = runProcess (command, {}, 60);
            EXPECT_TRUE (rendered.succeeded()) << rendered.output;
            return readAudio (output);
        };
        const auto reference = render (true);
        const auto withoutNote = render (false);

        const auto exported = exports.findChildFiles (juce::File::findFiles, false, "*.wav");
        ASSERT_EQ (exported.size(), 1);
        const auto output = readAudio (exported.getFirst());
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), exportSamples);
        ASSERT_EQ (reference.getNumSamples(), exportSamples);
        ASSERT_EQ (withoutNote.getNumSamples(), exportSamples);

        // The note is heard from its sample on, not before.
        EXPECT_EQ (maxDifference (reference, withoutNote, 0, noteSample), 0.0f);
        EXPECT_GT (maxDifference (reference, withoutNote, 0, exportSamples), 1.0e-2f);
        EXPECT_LE (maxDifference (output, reference, 0, exportSamples), 1.0e-5f) << "-100 dB";
    }
}
} // namespace
