#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Makes the JUCE header bring in just the declarations of the VST3 SDK. Its implementation belongs
// to JUCE's own module, and a second copy here could clash with it when linking.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestSignals.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Loads a new instance for each test, at 44.1 kHz with blocks of 512. The load also fills
// description, which tests use together with format to create further instances of the same
// plug-in.
class Vst3Host : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), 44100.0, 512, &description);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // instance without checking it.
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // Destroyed before the pumping, so that messages left over from its destruction can still
        // be handled within this test.
        instance.reset();
        quillfern::test::pumpMessages (20);
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    // Declared after format, so it would be destroyed before it.
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3Host, seesTheIdentityTheBundlePublishes)
{
    EXPECT_EQ (description.name, "Orvel v3");
    EXPECT_EQ (description.manufacturerName, "Quillfern");
    EXPECT_EQ (description.version, ORVEL_VERSION_STRING);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_EQ (instance->getName(), "Orvel v3");
    // VST3 reports the tail in samples: 300 s at 44.1 kHz are 13230000, which divides back to
    // exactly 300.
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 300.0);
    EXPECT_TRUE (instance->acceptsMidi()); // an event input, for Note Restart
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

// The program names the plug-in itself gives, to compare the wrapper's list with.
juce::StringArray programNamesOf (juce::AudioProcessor& processor)
{
    juce::StringArray names;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));

    return names;
}

// Hosts such as Ardour read the program list from the component's unit info.
TEST_F (Vst3Host, publishesTheFactoryBankAsOneProgramList)
{
    using namespace Steinberg;
    // JUCE hides the raw VST3 component behind its instance. getExtensions calls this visitor back
    // with the client, and the visitor keeps the pointer; it stays null if no VST3 client is
    // offered.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } finder;

    instance->getExtensions (finder);
    // Borrowed from the instance, so it is not released here.
    auto* component = finder.component;
    ASSERT_NE (component, nullptr);

    Vst::IUnitInfo* unitInfo = nullptr;
    // A successful query adds a reference, which the release call after the loop gives back.
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo)), kResultOk);
    ASSERT_NE (unitInfo, nullptr);

    QuillfernTemplateAudioProcessor reference;
    const auto expected = programNamesOf (reference);
    // Checks the reference itself first: with an empty bank the loop below would compare nothing.
    ASSERT_GT (expected.size(), 1);
    EXPECT_EQ (expected[0], "Default");

    ASSERT_EQ (unitInfo->getProgramListCount(), 1);
    Vst::ProgramListInfo listInfo {};
    ASSERT_EQ (unitInfo->getProgramListInfo (0, listInfo), kResultOk);
    EXPECT_EQ (listInfo.programCount, expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        Vst::String128 name {};
        // Programs are addressed by the list's own id and not by its position, which was only
        // needed to fetch listInfo.
        ASSERT_EQ (unitInfo->getProgramName (listInfo.id, i, name), kResultOk);
        // String128 holds UTF-16 units, so the name has to be converted as UTF-16 before it can be
        // compared.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), expected[i]);
    }

    unitInfo->release();

    EXPECT_EQ (programNamesOf (*instance), expected) << "JUCE's host sees the same list";
}

// What the hosted plug-in holds, read from the component state a session saves (the
// hosted instance's own parameter copies follow the plug-in only through the host's
// run loop): applied to a processor of our own.
void expectSameState (juce::AudioPluginInstance& hosted, QuillfernTemplateAudioProcessor& reference)
{
    // Takes the host's packing apart step by step: binary to XML, then the text of the IComponent
    // child from JUCE's own base64 form back to bytes. An assertion that fails on the way leaves
    // only this function, and the calling test goes on.
    juce::MemoryBlock session;
    hosted.getStateInformation (session);
    const auto wrapperState = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
    ASSERT_NE (wrapperState, nullptr);
    const auto* component = wrapperState->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock blob;
    ASSERT_TRUE (blob.fromBase64Encoding (component->getAllSubText()));

    QuillfernTemplateAudioProcessor seen;
    seen.setStateInformation (blob.getData(), (int) blob.getSize());
    // Comparing juce::File objects applies the platform's rules on upper and lower case in paths.
    // Two empty paths count as equal.
    EXPECT_EQ (juce::File (seen.presetManager.getPresetPath()), juce::File (reference.presetManager.getPresetPath()));

    // Parameters are paired by index, which works because both sides are the same processor class.
    // The tolerance covers the rounding of values on their way through the saved state.
    for (auto* expected : reference.getParameters())
        EXPECT_NEAR (seen.getParameters()[expected->getParameterIndex()]->getValue(), expected->getValue(), 1.0e-5f)
            << expected->getName (100);
}

// Adds a new, empty home folder that all tests of this suite share. It is set up once, before the
// first instance of the suite is loaded.
class Vst3HostWithoutInstalledPresets : public Vst3Host
{
protected:
    // The installed Factory folder would be read first: the test reads the built-in bank.
    static void SetUpTestSuite()
    {
        // The Uuid keeps test runs that happen at the same time out of each other's folder.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-vst3-home-" + juce::Uuid().toString());
        home.createDirectory();
#if ! JUCE_WINDOWS // there the preset folder is the machine's, not under a home folder
        // Applies to the whole process, so the plug-in loaded into it sees the new home as well;
        // the final 1 replaces a value already set.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
#endif
    }

    static void TearDownTestSuite() { home.deleteRecursively(); }

    // Static, because the suite's set-up and tear-down run without a fixture object.
    static inline juce::File home;
};

TEST_F (Vst3HostWithoutInstalledPresets, loadsEveryProgramByIndex)
{
    QuillfernTemplateAudioProcessor reference;
    // The loop counts with the hosted number of programs, so both must agree for each index to be
    // valid in the reference too.
    ASSERT_EQ (instance->getNumPrograms(), reference.getNumPrograms());

    // From the last back to Default, so every step changes the program.
    for (int index = instance->getNumPrograms() - 1; index >= 0; --index)
    {
        SCOPED_TRACE (reference.getProgramName (index));
        instance->setCurrentProgram (index);
        reference.setCurrentProgram (index);
        quillfern::test::pumpMessages (20);

        EXPECT_EQ (instance->getCurrentProgram(), index);
        expectSameState (*instance, reference);
    }
}

// A session holds the values as they were, edits after a program change included; the
// wrapper's restore passes the program back and must not reload it over the edits.
TEST_F (Vst3HostWithoutInstalledPresets, aSessionRestoresTheEditsOnTopOfItsProgram)
{
    constexpr int program = 4;
    instance->setCurrentProgram (program);
    quillfern::test::processSineBlocks (*instance, 2); // the host passes the change to the processor too
    quillfern::test::pumpMessages (20);

    QuillfernTemplateAudioProcessor reference;
    reference.setCurrentProgram (program);
    expectSameState (*instance, reference);

    for (auto* p : instance->getParameters())
    {
        // The hosted parameters are looked up by their displayed names, while the reference is
        // addressed by identifier: "Pan Depth" here is "PanDepth" there.
        if (p->getName (100) == "Pan Depth")
            p->setValueNotifyingHost (0.125f);
        if (p->getName (100) == "Speed")
            p->setValueNotifyingHost (0.875f);
    }

    reference.valueTreeState.getParameter ("PanDepth")->setValueNotifyingHost (0.125f);
    reference.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.875f);
    // The blocks hand the edits to the processor, and the pumping gives the message loop time to
    // finish, before the state is read.
    quillfern::test::processSineBlocks (*instance, 2);
    quillfern::test::pumpMessages (50);

    {
        SCOPED_TRACE ("the edited instance");
        expectSameState (*instance, reference);
    }

    juce::MemoryBlock session;
    instance->getStateInformation (session);

    juce::String error;
    // This instance is never told a program, so the index checked below can only come from the
    // session.
    auto restored = format.createInstanceFromDescription (description, 44100.0, 512, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (session.getData(), (int) session.getSize());
    quillfern::test::pumpMessages (50);

    EXPECT_EQ (restored->getCurrentProgram(), program);
    expectSameState (*restored, reference);

    // Choosing the program again in a new instance restores the program's own values.
    auto fresh = format.createInstanceFromDescription (description, 44100.0, 512, error);
    ASSERT_NE (fresh, nullptr) << error;
    fresh->setStateInformation (session.getData(), (int) session.getSize());
    // The session has made program 4 current. Going to 0 first turns the next call into a real
    // change of program.
    fresh->setCurrentProgram (0);
    fresh->setCurrentProgram (program);
    quillfern::test::pumpMessages (20);
    // Has the program without the two edits, so the comparison fails if either edit survived the
    // reload.
    QuillfernTemplateAudioProcessor programOnly;
    programOnly.setCurrentProgram (program);
    expectSameState (*fresh, programOnly);

    restored.reset();
    fresh.reset();
}

// Returns the first parameter with this displayed name, or null if there is none. The name must
// match exactly, spaces included.
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& hosted, const juce::String& name)
{
    for (auto* parameter : hosted.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

// What the host sets between a program change and the next audio block is the last word:
// an edit, and a session restored over a program
// the host had chosen first (as Ardour does when it reopens a session). The test's thread
// is not the plug-in's message thread, as a host's own threads are not.
TEST_F (Vst3HostWithoutInstalledPresets, whatTheHostSetsAfterAProgramChangeStays)
{
    struct Case
    {
        int program;
        bool throughRestore;
    };

    // Two programs, each taken through both routes. The first two cases edit the live instance,
    // the last two restore a session.
    for (const auto& [program, throughRestore] : { Case { 9, false }, Case { 5, false }, Case { 9, true }, Case { 5, true } })
    {
        SCOPED_TRACE (juce::String (throughRestore ? "restored over program " : "edited after program ") + juce::String (program));

        // The state expected at the end of both routes: the program with three edits on top. These
        // values must stay in step with the name and value pairs set on the hosted side below.
        QuillfernTemplateAudioProcessor reference;
        reference.setCurrentProgram (program);
        reference.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.125f);
        reference.valueTreeState.getParameter ("PanDepth")->setValueNotifyingHost (0.25f);
        reference.valueTreeState.getParameter ("PanSource")->setValueNotifyingHost (0.0f);

        juce::String error;
        auto hosted = format.createInstanceFromDescription (description, 44100.0, 512, error);
        ASSERT_NE (hosted, nullptr) << error;
        quillfern::test::processSineBlocks (*hosted, 1);

        if (throughRestore)
        {
            // The session a host saved after those edits, restored over its program.
            hosted->setCurrentProgram (program);
            // Lets the program change reach the processor before the edits, so that the session
            // saved below really holds program and edits together.
            quillfern::test::processSineBlocks (*hosted, 2);

            for (const auto& [name, value] : { std::pair { "Speed", 0.125f }, { "Pan Depth", 0.25f }, { "Pan Source", 0.0f } })
                hostedParameter (*hosted, name)->setValueNotifyingHost (value);

            quillfern::test::processSineBlocks (*hosted, 2);
            quillfern::test::pumpMessages (50);
            juce::MemoryBlock session;
            hosted->getStateInformation (session);

            // The assignment replaces the instance that was edited; the session is a separate
            // block of bytes and outlives it.
            hosted = format.createInstanceFromDescription (description, 44100.0, 512, error);
            ASSERT_NE (hosted, nullptr) << error;
            // No audio block runs between these two calls, so the program change is still on its
            // way when the session arrives. A late reload of the program would wipe out the
            // restored values.
            hosted->setCurrentProgram (program);
            hosted->setStateInformation (session.getData(), (int) session.getSize());
        }
        else
        {
            // The same order without a session: the edits follow the program change with no block
            // in between, and the three blocks below deliver both.
            hosted->setCurrentProgram (program);

            for (const auto& [name, value] : { std::pair { "Speed", 0.125f }, { "Pan Depth", 0.25f }, { "Pan Source", 0.0f } })
                hostedParameter (*hosted, name)->setValueNotifyingHost (value);
        }

        quillfern::test::processSineBlocks (*hosted, 3);
        quillfern::test::pumpMessages (50);

        expectSameState (*hosted, reference);
        EXPECT_EQ (hosted->getCurrentProgram(), program);

        // A program chosen after all that still loads.
        hosted->setCurrentProgram (0);
        quillfern::test::processSineBlocks (*hosted, 2);
        quillfern::test::pumpMessages (50);
        // A processor on which nothing was set stands for program 0, whose name is Default.
        QuillfernTemplateAudioProcessor defaults;
        expectSameState (*hosted, defaults);
    }
}

// A host that runs no audio (stopped, or a validator) sees a program's values in its own
// copy of the parameters as soon as it has chosen the program.
TEST_F (Vst3HostWithoutInstalledPresets, theHostsCopyFollowsAProgramWithoutAudio)
{
    // Each program differs from the one before it, and the last step leads back to 0, so each pass
    // is a real change.
    for (const int program : { 9, 5, 0 })
    {
        SCOPED_TRACE (program);
        instance->setCurrentProgram (program);
        QuillfernTemplateAudioProcessor reference;
        reference.setCurrentProgram (program);

        // Reads the host's own parameter objects, unlike expectSameState, which goes by the saved
        // state. They catch up through the message loop, so the condition is tried repeatedly; a
        // missing parameter or a value off by more than 0.00001 means not yet.
        const auto hostHasTheProgram = [&] {
            for (auto* expected : reference.getParameters())
            {
                const auto* seen = hostedParameter (*instance, expected->getName (100));

                if (seen == nullptr || std::abs (seen->getValue() - expected->getValue()) > 1.0e-5f)
                    return false;
            }

            return true;
        };

        EXPECT_TRUE (quillfern::test::pumpMessagesUntil (hostHasTheProgram, 1000));
        EXPECT_EQ (instance->getCurrentProgram(), program);
        expectSameState (*instance, reference);
    }
}

TEST_F (Vst3Host, offersExactlyTheThreeChannelLayouts)
{
    using Set = juce::AudioChannelSet;
    // Asks about a layout with one input and one output bus.
    const auto check = [this] (const Set& in, const Set& out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return instance->checkBusesLayoutSupported (layout);
    };

    EXPECT_TRUE (check (Set::mono(), Set::mono()));
    EXPECT_TRUE (check (Set::mono(), Set::stereo()));
    EXPECT_TRUE (check (Set::stereo(), Set::stereo()));
    // Of the four pairings of mono and stereo, only this narrowing one is refused.
    EXPECT_FALSE (check (Set::stereo(), Set::mono()));
}

TEST_F (Vst3Host, listsEveryParameterInOrderWithItsDefaultThenTheWrappersBypassAndProgram)
{
    const struct
    {
        const char* name;
        float defaultValue;
        const char* text;
    } expected[] {
        { "Speed", 0.3015113f, "1.00 Hz" },
        { "Intensity", 1.0f, "100.0 %" },
        { "Pitch Source", 0.0f, "X" },
        { "Pitch Depth", 0.5f, "0.0 %" },
        { "Filter Source", 0.5f, "Y" },
        { "Filter Depth", 0.5f, "0.0 %" },
        { "Flanger Source", 1.0f, "Z" },
        { "Flanger Depth", 0.5f, "0.0 %" },
        { "Level Source", 0.5f, "Y" },
        { "Level Depth", 1.0f, "+100.0 %" },
        { "Pan Source", 0.0f, "X" },
        { "Pan Depth", 1.0f, "+100.0 %" },
        { "Motion", 0.0f, "Free" },
        { "Seed", 0.0f, "0" },
        { "Sync", 0.0f, "Off" },
        { "Rate", 0.65f, "1/4" },
        { "Mix", 1.0f, "100.0 %" },
        { "Output", 24.0f / 36.0f, "0.0 dB" },
        { "Note Restart", 0.0f, "Off" },
        { "Follow", 0.0f, "0.0 %" },
        { "Character", 0.5f, "50.0 %" },
    };
    constexpr int numOwn = (int) std::size (expected);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), numOwn + 2);

    for (int i = 0; i < numOwn; ++i)
    {
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), juce::String (expected[i].name));
        EXPECT_NEAR (p->getDefaultValue(), expected[i].defaultValue, 1.0e-4f) << expected[i].name;
        EXPECT_NEAR (p->getValue(), expected[i].defaultValue, 1.0e-4f) << expected[i].name;
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (expected[i].text)) << expected[i].name;
        EXPECT_TRUE (p->isAutomatable());
    }

    EXPECT_EQ (parameters[3]->getText (0.0f, 100), "-100.0 %");
    EXPECT_EQ (parameters[0]->getText (1.0f, 100), "10.0 Hz");

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, parameters[numOwn]);
    EXPECT_EQ (parameters[numOwn + 1]->getName (100), "Program") << "the program list's change parameter";
}

// Sample rates no converter runs at reach the plug-in through the wrapper unchanged.
TEST_F (Vst3Host, oddSampleRatesGiveFiniteOutput)
{
    // Includes zero, where any time converted to samples has length 0, and a rate so high that
    // even a millisecond spans a million samples.
    for (auto rate : { 0.0, 1.0, 10.0, 49.0, 99.0, 395.0, 1.0e9 })
    {
        SCOPED_TRACE (rate);
        // The same instance is prepared again for each rate, so a change of rate is tested along
        // with the rate itself.
        instance->prepareToPlay (rate, 64);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = quillfern::test::makeNoise (2, 64, block);
            instance->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "block " << block << " channel " << c << " sample " << i;
        }

        instance->releaseResources();
    }
}

TEST_F (Vst3Host, processesAudioThroughTheWrapper)
{
    const auto run = quillfern::test::processSineBlocks (*instance, 20);
    EXPECT_TRUE (run.allFinite);
    // Silence is finite too, so the check above would pass without any sound; a level above zero
    // shows that the signal gets through.
    EXPECT_GT (run.outputLevel, 0.0) << "the wrapper passed no signal";
}
} // namespace
