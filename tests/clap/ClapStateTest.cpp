// The built CLAP's state: written by one instance, it loads exactly in another, through
// streams that take or give a few bytes at a time; and it holds what the VST3's holds, so a
// state moves between the two formats.
#include <gtest/gtest.h>

#include "ClapStreams.h"
#include "ClapTestHost.h"
#include "ReferenceRenders.h"
#include "support/HostedParameters.h"
#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestSignals.h"

#include <cmath>

namespace
{
using namespace quillfern::test;

// Values away from every default, stepped and continuous.
const Setting edits[] {
    { "Speed", 0.8125f },
    { "Pitch Source", 1.0f },
    { "Filter Depth", 0.125f },
    { "Motion", 0.5f },
    { "Seed", 1.0f / 3.0f },
    { "Rate", 0.25f },
    { "Output", 0.375f },
    { "Note Restart", 1.0f },
    { "Character", 0.9375f },
};

class ClapState : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (builtClapModule().loaded()) << builtClapModule().error(); }
    void TearDown() override { pumpMessages (20); }

    // The edits as a host sends them between blocks: through flush, while inactive.
    static void edit (ClapTestHost& host)
    {
        ClapInputEvents events;

        for (const auto& e : edits)
            events.paramValue (0, host.paramId (e.name), clapValueOf (e.name, e.normalised));

        ClapOutputEvents sent;
        ASSERT_NE (host.params(), nullptr);
        host.params()->flush (host.plugin, events.list(), sent.list());
    }

    static std::vector<double> valuesOf (const ClapTestHost& host)
    {
        std::vector<double> values;
        const auto* params = host.params();

        for (uint32_t i = 0; params != nullptr && i < params->count (host.plugin); ++i)
        {
            clap_param_info info {};
            params->get_info (host.plugin, i, &info);
            values.push_back (host.paramValue (info.id));
        }

        return values;
    }

    static void expectEdited (const ClapTestHost& host)
    {
        for (const auto& e : edits)
            EXPECT_NEAR (host.paramValue (host.paramId (e.name)), clapValueOf (e.name, e.normalised), 1.0e-6) << e.name;
    }
};

TEST_F (ClapState, aSavedStateLoadsExactlyInAnotherInstance)
{
    ClapTestHost first (builtClapModule());
    ASSERT_NE (first.plugin, nullptr);
    edit (first);
    ASSERT_NO_FATAL_FAILURE (expectEdited (first));
    const auto saved = first.saveState();
    ASSERT_FALSE (saved.empty());

    // However the host's streams cut the bytes, the same state goes out and comes back in.
    for (const uint64_t chunk : { UINT64_MAX, (uint64_t) 1, (uint64_t) 7, (uint64_t) 4096 })
    {
        SCOPED_TRACE (chunk);
        EXPECT_EQ (first.saveState (chunk), saved);

        ClapTestHost second (builtClapModule());
        ASSERT_NE (second.plugin, nullptr);
        ASSERT_TRUE (second.loadState (saved, chunk));
        EXPECT_EQ (valuesOf (second), valuesOf (first));
        EXPECT_EQ (second.saveState(), saved) << "what was loaded is what is saved again";
    }
}

// The loaded instance plays as the one that saved the state.
TEST_F (ClapState, aLoadedInstancePlaysAsTheOneThatSavedIt)
{
    const auto input = makeNoise (2, 512 * 8, 3);
    const auto play = [&input] (ClapTestHost& host) {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        EXPECT_TRUE (host.activate (48000.0, 1, 512));

        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            const float* in[] { input.getReadPointer (0, start), input.getReadPointer (1, start) };
            float* out[] { output.getWritePointer (0, start), output.getWritePointer (1, start) };
            EXPECT_NE (host.process (in, out, 2, 512), CLAP_PROCESS_ERROR);
        }

        host.deactivate();
        return output;
    };

    ClapTestHost first (builtClapModule()), second (builtClapModule()), fresh (builtClapModule());
    edit (first);
    ASSERT_TRUE (second.loadState (first.saveState()));
    const auto played = play (first);
    EXPECT_TRUE (sameSamples (play (second), played));
    EXPECT_FALSE (sameSamples (play (fresh), played)) << "the edits changed nothing";
}

// The VST3's component state is what JUCE's host keeps, base64 in its XML.
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& vst3)
{
    juce::MemoryBlock session;
    vst3.getStateInformation (session);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
    juce::MemoryBlock blob;

    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! blob.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        ADD_FAILURE() << "no component state in the VST3's session";

    return blob;
}

void restoreComponentState (juce::AudioPluginInstance& vst3, const std::vector<uint8_t>& bytes)
{
    juce::MemoryBlock blob (bytes.data(), bytes.size());
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioPluginInstance::copyXmlToBinary (state, hostState);
    vst3.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

TEST_F (ClapState, theVst3sStateLoadsInTheClapAndTheClapsInTheVst3)
{
    juce::VST3PluginFormat format;

    {
        SCOPED_TRACE ("VST3 to CLAP");
        auto vst3 = loadVst3 (format, builtVst3Bundle(), 48000.0, 512);
        ASSERT_NE (vst3, nullptr);

        for (const auto& e : edits)
            findParameter (*vst3, e.name)->setValueNotifyingHost (e.normalised);

        processSineBlocks (*vst3, 2);
        pumpMessages (50);
        const auto blob = componentStateOf (*vst3);

        ClapTestHost clap (builtClapModule());
        ASSERT_TRUE (clap.loadState (std::vector<uint8_t> ((const uint8_t*) blob.getData(), (const uint8_t*) blob.getData() + blob.getSize())));
        expectEdited (clap);
        vst3.reset();
    }

    {
        SCOPED_TRACE ("CLAP to VST3");
        ClapTestHost clap (builtClapModule());
        edit (clap);
        auto vst3 = loadVst3 (format, builtVst3Bundle(), 48000.0, 512);
        ASSERT_NE (vst3, nullptr);
        restoreComponentState (*vst3, clap.saveState());
        processSineBlocks (*vst3, 2);

        const auto vst3HasTheEdits = [&vst3] {
            for (const auto& e : edits)
                if (std::abs (findParameter (*vst3, e.name)->getValue() - e.normalised) > 1.0e-5f)
                    return false;

            return true;
        };

        EXPECT_TRUE (pumpMessagesUntil (vst3HasTheEdits, 1000));
        vst3.reset();
    }
}
} // namespace
