// The built CLAP's audio against the built VST3's: the fixed renders whose digests every build
// reproduces, a parameter change inside a block, and the host's transport driving Sync,
// Restart and Song. Every comparison is bit for bit.
#include <gtest/gtest.h>

#include "ClapTestHost.h"
#include "ReferenceRenders.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/RenderCases.h"
#include "support/TestSignals.h"

namespace
{
using namespace quillfern;
using namespace quillfern::test;

class ClapRender : public testing::Test
{
protected:
    void TearDown() override { pumpMessages (20); }
};

juce::String nameOf (const juce::String& parameterID)
{
    QuillfernTemplateAudioProcessor reference;
    return reference.valueTreeState.getParameter (parameterID)->getName (100);
}

RenderPlan planOf (const RenderCase& c)
{
    RenderPlan plan;
    plan.sampleRate = c.sampleRate;
    plan.maxBlock = renderBlockSize;
    plan.blocks = regularBlocks (renderInput (c).getNumSamples(), renderBlockSize);
    plan.settings = { plainSetting (nameOf (kParameter_Speed).toStdString(), c.speed),
                      plainSetting (nameOf (kParameter_Intensity).toStdString(), c.intensity) };

    for (size_t stage = 0; stage < 5; ++stage)
    {
        plan.settings.push_back (plainSetting (nameOf (*renderSourceIDs[stage]).toStdString(), (float) c.sources[stage]));
        plan.settings.push_back (plainSetting (nameOf (*renderDepthIDs[stage]).toStdString(), c.depths[stage]));
    }

    return plan;
}

TEST_F (ClapRender, theFixedRendersMatchTheVst3AndTheNativeDigests)
{
    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.name);
        const auto input = renderInput (c);
        const auto plan = planOf (c);
        const auto clap = renderClap (plan, input);
        const auto vst3 = renderVst3 (plan, input);
        ASSERT_EQ (clap.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (sameSamples (clap, vst3)) << differingSamples (clap, vst3) << " samples differ from the VST3's";
        const auto digest = renderDigestOf (clap);
        EXPECT_EQ (digest, c.digest) << "digest 0x" << juce::String::toHexString ((juce::int64) digest);
    }
}

// A parameter event at sample 100 of a 512-sample block acts there: the CLAP's output is the
// VST3's with its block cut at 100 and the change made between the two parts, and not the
// VST3's with the change at the block's start.
TEST_F (ClapRender, aParameterEventActsAtItsSampleInsideTheBlock)
{
    const auto input = makeNoise (2, 4 * 512, 7);
    const Setting changes[] { { "Pitch Depth", 0.75f }, { "Output", 0.5f }, { "Pan Source", 1.0f }, { "Mix", 0.25f } };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        RenderPlan plan;
        plan.settings = { { "Speed", 0.5f }, { "Pan Depth", 1.0f }, { "Level Depth", 0.9f } };
        plan.blocks = regularBlocks (input.getNumSamples(), 512);
        const auto unchanged = renderVst3 (plan, input);

        plan.changes = { { 512 + 100, change } };
        const auto clap = renderClap (plan, input);

        plan.blocks = cutAt (regularBlocks (input.getNumSamples(), 512), { 512 + 100 });
        const auto cutAt100 = renderVst3 (plan, input);

        plan.changes = { { 512, change } };
        plan.blocks = regularBlocks (input.getNumSamples(), 512);
        const auto atTheBlockStart = renderVst3 (plan, input);

        ASSERT_FALSE (sameSamples (cutAt100, unchanged)) << "the change must be audible";
        EXPECT_TRUE (sameSamples (clap, cutAt100)) << differingSamples (clap, cutAt100) << " samples differ";
        EXPECT_FALSE (sameSamples (clap, atTheBlockStart)) << "the event acted at the block's start";
    }
}

// The host's transport as the VST3's play head gives it: Sync follows the tempo, Restart
// starts again when the transport starts, Song places the generator at the song position
// (far into a song only offline, where the plug-in computes the position before it plays;
// in real time a worker thread's checkpoints decide when it gets there).
TEST_F (ClapRender, theTransportDrivesSyncRestartAndSongAsInTheVst3)
{
    constexpr int length = 96000;
    const auto input = makeNoise (2, length, 5);

    // Stopped for a while, then playing from sample 30000 on.
    auto startsLater = regularBlocks (length, 512, false);
    for (int i = 0, done = 0; i < (int) startsLater.size(); done += startsLater[(size_t) i++].length)
        startsLater[(size_t) i].playing = done >= 30208;

    const struct
    {
        const char* name;
        std::vector<Setting> settings;
        double bpm;
        int64_t songPosition;
        std::vector<HostBlock> blocks;
        bool offline;
    } cases[] {
        { "Sync at 137 bpm", { { "Sync", 1.0f }, { "Rate", 0.3f } }, 137.0, 0, regularBlocks (length, 512), false },
        { "Restart when the transport starts", { { "Motion", 0.5f } }, 120.0, 0, startsLater, false },
        { "Song, offline from 30 s on", { { "Motion", 1.0f } }, 120.0, 1440000, regularBlocks (length, 480), true },
        { "Song, offline, starting later at 20 s", { { "Motion", 1.0f } }, 100.0, 960000, startsLater, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderPlan plan;
        plan.settings = { { "Speed", 0.6f }, { "Pitch Depth", 0.8f }, { "Flanger Depth", 0.7f }, { "Pan Depth", 1.0f } };
        plan.settings.insert (plan.settings.end(), c.settings.begin(), c.settings.end());
        plan.bpm = c.bpm;
        plan.songPosition = c.songPosition;
        plan.blocks = c.blocks;
        plan.offline = c.offline;
        const auto clap = renderClap (plan, input);
        const auto vst3 = renderVst3 (plan, input);
        EXPECT_TRUE (sameSamples (clap, vst3)) << differingSamples (clap, vst3) << " samples differ from the VST3's";

        // The transport must matter: the same without one differs.
        plan.settings.resize (4);
        EXPECT_FALSE (sameSamples (renderVst3 (plan, input), vst3)) << "the case's settings changed nothing";
    }
}
// Hosts fill a value event's note, port, channel and key in their own ways; the effect has one
// voice, so a value naming no key acts whatever note ID it carries (Qtractor 0.9 leaves the
// note ID at 0 with port 0 and no channel or key).
TEST_F (ClapRender, aParameterValueActsHoweverTheHostFillsItsNoteFields)
{
    const struct
    {
        const char* name;
        int32_t noteId;
        int16_t port, channel;
    } cases[] { { "no note, port or channel", -1, -1, -1 }, { "port 0", -1, 0, -1 }, { "note ID 0, port 0 (Qtractor)", 0, 0, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClapTestHost host (builtClapModule());
        ASSERT_NE (host.plugin, nullptr);
        const auto motion = host.paramId ("Motion");
        ASSERT_TRUE (host.activate (48000.0, 1, 256));
        std::vector<float> input (256, 0.1f), left (256), right (256);
        const float* inputs[] { input.data(), input.data() };
        float* outputs[] { left.data(), right.data() };
        ASSERT_NE (host.process (inputs, outputs, 2, 256, ClapInputEvents().paramValue (20, motion, 2.0, c.noteId, c.port, c.channel, -1)),
                   CLAP_PROCESS_ERROR);
        host.deactivate();
        EXPECT_EQ (host.paramValue (motion), 2.0);
    }
}
} // namespace
