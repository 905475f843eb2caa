#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/TestSignals.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

#include <cstdlib>

namespace
{
// The shared library sits directly inside the bundle folder.
juce::File builtBundle()
{
    return juce::File (ORVEL_LV2_BINARY).getParentDirectory();
}

class Lv2Host : public testing::Test
{
protected:
    // Runs once, before the first SetUp, so that HOME already points at an empty folder when a
    // format is created. The random name keeps parallel runs apart.
    static void SetUpTestSuite()
    {
        // The format also scans ~/.lv2, where an installed copy with the same URI may live.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-lv2-home-" + juce::Uuid().toString());
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    static void TearDownTestSuite()
    {
        home.deleteRecursively();
    }

    // A failed assertion here skips the test body, yet TearDown still runs and may find format or
    // instance null.
    void SetUp() override
    {
        const auto bundle = builtBundle();
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << "LV2 bundle missing: " << bundle.getFullPathName();

        format = std::make_unique<juce::LV2PluginFormat>();
        // An LV2 search path names folders that hold bundles, so the bundle's parent is searched.
        // The result lists URIs, and the lookup below takes a URI where other formats take a file
        // path.
        const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false);
        ASSERT_TRUE (uris.contains (ORVEL_LV2_URI)) << uris.joinIntoString (", ");

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, ORVEL_LV2_URI);
        ASSERT_EQ (found.size(), 1);
        // found owns its descriptions and ends with SetUp, so a copy is kept for later
        // createInstance calls.
        description = *found[0];

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    // Releases the instance before the format that made it, then pumps the message loop so that
    // pending messages are handled before the next test begins.
    void TearDown() override
    {
        instance.reset();
        format.reset();
        quillfern::test::pumpMessages (20);
    }

    // Uses EXPECT because a fatal gtest assertion can't stand in a function that returns a value.
    // On failure the host's error is reported and null comes back, so callers assert on the
    // result.
    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto created = format->createInstanceFromDescription (description, 44100.0, 512, error);
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    static void runOneBlock (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (44100.0, 512);
        runOnePreparedBlock (plugin);
    }

    // JUCE's host writes parameter changes to the control ports in the next block; its
    // prepareToPlay makes a new instance from the ports' values, so changes are made after it.
    static void runOnePreparedBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
        quillfern::test::pumpMessages (250);
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    // Every parameter but the bypass the host adds.
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        for (auto* p : plugin.getParameters())
            if (p != plugin.getBypassParameter())
                result.add (p);

        return result;
    }

    static inline juce::File home;
    std::unique_ptr<juce::LV2PluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Lv2Host, seesTheIdentityTheBundlePublishes)
{
    EXPECT_EQ (description.name, "Orvel v3");
    EXPECT_EQ (description.manufacturerName, "Quillfern");
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, ORVEL_LV2_URI);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (instance->getName(), "Orvel v3");
}

// LV2 hosts address parameters by URI and see plain values, so the host's own texts
// show plain numbers and the choice names; the order is the host's, not the plug-in's.
TEST_F (Lv2Host, listsTheParametersWithTheirDefaults)
{
    const struct
    {
        const char* name;
        const char* text;
    } expected[] {
        { "Speed", "1" },
        { "Intensity", "100" },
        { "Pitch Source", "X" },
        { "Pitch Depth", "0" },
        { "Filter Source", "Y" },
        { "Filter Depth", "0" },
        { "Flanger Source", "Z" },
        { "Flanger Depth", "0" },
        { "Level Source", "Y" },
        { "Level Depth", "100" },
        { "Pan Source", "X" },
        { "Pan Depth", "100" },
        { "Motion", "Free" },
        { "Seed", "0" },
        { "Sync", "Off" },
        { "Rate", "1/4" },
        { "Mix", "100" },
        { "Output", "0" },
        { "Note Restart", "Off" },
        { "Follow", "0" },
        { "Character", "50" },
    };

    const auto parameters = ownParameters (*instance);
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto matching = std::count_if (parameters.begin(), parameters.end(),
                                             [&] (auto* p) { return p->getName (100) == e.name; });
        ASSERT_EQ (matching, 1);

        auto* p = *std::find_if (parameters.begin(), parameters.end(), [&] (auto* q) { return q->getName (100) == e.name; });
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (e.text));
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
    }
}

TEST_F (Lv2Host, stateRoundTripRestoresEveryParameterInAFreshInstance)
{
    // Off-default values of every kind, as an LV2 host sees them (linear over the plain
    // range; a Source's choices at 0, 0.5 and 1).
    const struct
    {
        const char* name;
        float value;
    } values[] {
        { "Speed", 0.2f },
        { "Intensity", 0.25f },
        { "Pitch Source", 1.0f },
        { "Pitch Depth", 0.1f },
        { "Filter Source", 0.0f },
        { "Filter Depth", 0.9f },
        { "Flanger Source", 0.5f },
        { "Flanger Depth", 0.3f },
        { "Level Source", 1.0f },
        { "Level Depth", 0.6f },
        { "Pan Source", 0.5f },
        { "Pan Depth", 0.2f },
        { "Mix", 0.4f },
        { "Output", 0.75f },
    };

    instance->prepareToPlay (44100.0, 512);

    for (const auto& v : values)
    {
        auto* p = findParameter (*instance, v.name);
        ASSERT_NE (p, nullptr) << v.name;
        p->setValueNotifyingHost (v.value);
    }

    // Parameter changes travel between an LV2 host and plug-in only inside processed
    // blocks, and the plug-in's parameter tree catches up on its timer.
    runOnePreparedBlock (*instance);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*restored);

    for (const auto& v : values)
    {
        auto* p = findParameter (*restored, v.name);
        ASSERT_NE (p, nullptr) << v.name;
        EXPECT_NEAR (p->getValue(), v.value, 1.0e-4f) << v.name;
    }
}

// Hosts may send blocks longer than they announced; JUCE's LV2 wrapper passes them on whole.
TEST_F (Lv2Host, aBlockLongerThanAnnouncedRendersLikeAnnouncedBlocks)
{
    auto announcedBlocks = createInstance();
    ASSERT_NE (announcedBlocks, nullptr);

    const auto input = quillfern::test::makeNoise (2, 8192, 12);
    juce::MidiBuffer midi;

    instance->prepareToPlay (48000.0, 64);
    auto oneBlock = input;
    instance->processBlock (oneBlock, midi);

    announcedBlocks->prepareToPlay (48000.0, 64);
    auto manyBlocks = input;

    for (int start = 0; start < 8192; start += 64)
    {
        // Wraps 64 samples of manyBlocks without copying, so each call renders in place and the
        // finished buffer lines up with oneBlock sample by sample.
        juce::AudioBuffer<float> block (manyBlocks.getArrayOfWritePointers(), 2, start, 64);
        announcedBlocks->processBlock (block, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (oneBlock.getSample (c, i), manyBlocks.getSample (c, i)) << "channel " << c << " sample " << i;

    // Two silent renders would be equal too, so the output must also carry some signal.
    EXPECT_GT (oneBlock.getMagnitude (0, 8192), 0.0f);
    announcedBlocks->releaseResources();
    instance->releaseResources();
}

TEST_F (Lv2Host, processesAudioThroughTheWrapper)
{
    const auto run = quillfern::test::processSineBlocks (*instance, 20);
    EXPECT_TRUE (run.allFinite);
    EXPECT_GT (run.outputLevel, 0.0) << "the output ports carried no signal";
}
// The atom input takes MIDI and the host's notes reach the processor at their offsets: a
// note-on in mid-block restarts as one on the first sample of a block of its own. Nothing
// comes back out.
TEST_F (Lv2Host, aNoteOnReachesNoteRestartAtItsOffset)
{
    const auto ttl = builtBundle().getChildFile ("dsp.ttl").loadFileAsString();
    const auto atomPort = [&ttl] (const char* symbol) {
        return ttl.upToFirstOccurrenceOf ("lv2:symbol \"" + juce::String (symbol) + "\"", false, false).fromLastOccurrenceOf ("atom:AtomPort", false, false);
    };
    EXPECT_TRUE (atomPort ("in").contains ("midi:MidiEvent"));
    EXPECT_FALSE (atomPort ("out").contains ("midi:MidiEvent"));

    const auto input = quillfern::test::makeNoise (2, 8192, 5);
    constexpr int noteSample = 4096 + 300;

    const auto play = [&] (juce::AudioPluginInstance& plugin, bool withNote, bool cutAtNote, bool& midiCameBack) {
        plugin.prepareToPlay (48000.0, 512);

        for (const auto* name : { "Pitch Depth", "Flanger Depth", "Level Depth", "Pan Depth", "Note Restart" })
            findParameter (plugin, name)->setValue (1.0f);

        auto output = input;
        midiCameBack = false;

        for (int start = 0; start < 8192;)
        {
            const auto length = cutAtNote && start < noteSample && start + 512 > noteSample ? noteSample - start : std::min (512, 8192 - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
            juce::MidiBuffer midi;

            if (withNote && noteSample >= start && noteSample < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), noteSample - start);

            plugin.processBlock (block, midi);
            midiCameBack = midiCameBack || ! midi.isEmpty();
            start += length;
        }

        plugin.releaseResources();
        return output;
    };

    bool midiCameBack = false;
    const auto inMidBlock = play (*instance, true, false, midiCameBack);
    EXPECT_FALSE (midiCameBack);

    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (quillfern::test::sameSamples (play (*other, true, true, midiCameBack), inMidBlock));

    other = createInstance();
    ASSERT_NE (other, nullptr);
    const auto withoutNote = play (*other, false, false, midiCameBack);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noteSample; ++i)
            ASSERT_EQ (withoutNote.getSample (c, i), inMidBlock.getSample (c, i)) << "channel " << c << " sample " << i;

    EXPECT_FALSE (quillfern::test::sameSamples (withoutNote, inMidBlock)) << "the note restarted nothing";
}

// The wrapper writes the programs into the manifest as presets when the bundle is built;
// hosts list them and restore one by its index.
TEST_F (Lv2Host, listsTheFactoryBankAsPresetsAndLoadsOne)
{
    QuillfernTemplateAudioProcessor reference;
    const auto names = [] (juce::AudioProcessor& processor) {
        juce::StringArray result;

        for (int i = 0; i < processor.getNumPrograms(); ++i)
            result.add (processor.getProgramName (i));

        return result;
    };

    auto expected = names (reference), listed = names (*instance);
    ASSERT_GT (expected.size(), 1);
    // The same program can have different indices in the two lists, so each list is searched by
    // name. Both searches must come before the sorting below, which breaks the link between
    // position and program index.
    const auto index = listed.indexOf ("Jet Flanger");
    ASSERT_GE (index, 0);
    reference.setCurrentProgram (expected.indexOf ("Jet Flanger"));

    expected.sort (false);
    listed.sort (false); // the host orders presets by URI
    EXPECT_EQ (listed, expected);

    instance->setCurrentProgram (index);
    runOneBlock (*instance);

    // LV2 hosts see plain values over the plain range.
    for (const auto* id : { "Speed", "FlangerDepth", "PitchDepth", "Intensity" })
    {
        auto* own = reference.valueTreeState.getParameter (id);
        const auto range = reference.valueTreeState.getParameterRange (id);
        // The plug-in's normalised value follows its own range, which may be skewed, while the
        // host's is linear. The plain value links them: on a range of 0 to 100, a plain 25 is
        // expected as 25 / 100 = 0.25.
        const auto plain = range.convertFrom0to1 (own->getValue());
        auto* hosted = findParameter (*instance, own->getName (100));
        ASSERT_NE (hosted, nullptr) << id;
        EXPECT_NEAR (hosted->getValue(), (plain - range.start) / (range.end - range.start), 1.0e-4f) << id;
    }
}

// What hosts read about the plug-in from the bundle, as Debian's lv2info shows it.
TEST (Lv2Bundle, describesItselfWithAClassUnitsAndNoEmptyMailAddress)
{
    juce::ChildProcess lv2info;
    const auto bundleParent = juce::File (ORVEL_LV2_BINARY).getParentDirectory().getParentDirectory();
    const auto lv2Path = bundleParent.getFullPathName() + ":" + ORVEL_LV2_SPEC_DIR;
    // LV2_PATH replaces lilv's default folders, so an installed copy in one of those stays out of
    // the result. Going through env sets it for the child process only.
    ASSERT_TRUE (lv2info.start (juce::StringArray { juce::String ("env"), "LV2_PATH=" + lv2Path,
                                                    juce::String (ORVEL_LV2INFO), juce::String (ORVEL_LV2_URI) }));
    // Reads until the tool closes its output, and only then waits for the exit. In the other order
    // a child with a full pipe could not finish.
    const auto text = lv2info.readAllProcessOutput();
    lv2info.waitForProcessToFinish (10000);
    ASSERT_EQ (lv2info.getExitCode(), 0u) << text;

    // Returns the trimmed rest of the line after a tab, the name and a colon, or an empty string
    // if there is none. The colon keeps "Author" from matching "Author Email:".
    const auto field = [&text] (const juce::String& name) {
        return text.fromFirstOccurrenceOf ("\t" + name + ":", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    };

    EXPECT_EQ (field ("Class"), "Modulator Plugin");
    EXPECT_EQ (field ("Author"), "Quillfern");
    EXPECT_FALSE (text.contains ("Author Email")) << "an empty mbox resolves to the file's own URL";

    QuillfernTemplateAudioProcessor reference;

    // The preset names, one a line after "Presets:", in the order lilv finds them.
    juce::StringArray presetNames;
    presetNames.addLines (text.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("Port 0:", false, false));
    presetNames.trim();
    presetNames.removeEmptyStrings();

    for (int i = 0; i < reference.getNumPrograms(); ++i)
        EXPECT_TRUE (presetNames.contains (reference.getProgramName (i))) << reference.getProgramName (i);

    // The loop finds missing names; the equal count rules out extra ones.
    EXPECT_EQ (presetNames.size(), reference.getNumPrograms()) << presetNames.joinIntoString (", ");

    // The parameters' units, read from the plug-in's description.
    const auto ttl = juce::File (ORVEL_LV2_BINARY).getParentDirectory().getChildFile ("dsp.ttl").loadFileAsString();
    const auto unitOf = [&ttl] (const juce::String& id) {
        // Stops at the next blank line, so a parameter without a unit gives an empty string and
        // not its neighbour's unit. The newlines around the ID keep it from matching part of a
        // longer one. From "units:unit units:hz ;" the second cut keeps "hz".
        const auto block = ttl.fromFirstOccurrenceOf ("\nplug:" + id + "\n", false, false).upToFirstOccurrenceOf ("\n\n", false, false);
        return block.fromFirstOccurrenceOf ("units:unit units:", false, false).upToFirstOccurrenceOf (" ", false, false);
    };

    for (const auto& parameter : quillfern::parameterTable)
    {
        EXPECT_TRUE (ttl.contains ("\nplug:" + juce::String (parameter.id) + "\n")) << parameter.id;
        EXPECT_EQ (unitOf (parameter.id), parameter.lv2Unit) << parameter.id;
    }

    // Fixed literals beside the loop, because the loop alone would also pass if the table and the
    // bundle shared the same wrong unit.
    EXPECT_EQ (unitOf ("Speed"), "hz");
    EXPECT_EQ (unitOf ("Output"), "db");
    EXPECT_EQ (unitOf ("PanDepth"), "pc");
}
} // namespace
