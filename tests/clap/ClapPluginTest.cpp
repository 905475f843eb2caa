// What a CLAP host sees of the built .clap before it plays anything: the entry and factory,
// the descriptor, the ports and their layouts, the parameters and their texts beside what
// the VST3 shows for the same values.
#include <gtest/gtest.h>

#include "ClapTestHost.h"
#include "ReferenceRenders.h"
#include "support/HostedParameters.h"
#include "support/MessageLoop.h"
#include "support/PluginScan.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace quillfern::test;

class ClapPlugin : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (module.loaded()) << module.path() << ": " << module.error(); }

    ClapModule& module = builtClapModule();
};

std::vector<std::string> featuresOf (const clap_plugin_descriptor& descriptor)
{
    std::vector<std::string> features;

    for (auto* const* f = descriptor.features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);

    return features;
}

TEST_F (ClapPlugin, theFactoryDescribesOneStereoAudioEffect)
{
    ASSERT_EQ (module.factory->get_plugin_count (module.factory), 1u);
    const auto* descriptor = module.factory->get_plugin_descriptor (module.factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (descriptor->clap_version));
    EXPECT_STREQ (descriptor->name, "Orvel v3");
    EXPECT_STREQ (descriptor->vendor, "Quillfern");
    EXPECT_STREQ (descriptor->version, ORVEL_VERSION_STRING);
    EXPECT_STREQ (descriptor->url, "https://quillfern.audio");

    // A reverse-domain ID under the maker's domain, which hosts key sessions on.
    const std::string id = descriptor->id;
    EXPECT_EQ (id.rfind ("audio.quillfern.", 0), 0u) << id;

    const auto features = featuresOf (*descriptor);
    for (const auto* wanted : { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO })
        EXPECT_NE (std::find (features.begin(), features.end(), wanted), features.end()) << wanted;
    EXPECT_EQ (std::find (features.begin(), features.end(), CLAP_PLUGIN_FEATURE_INSTRUMENT), features.end());

    EXPECT_EQ (module.factory->get_plugin_descriptor (module.factory, 1), nullptr);
    ClapTestHost other (module, "audio.quillfern.no-such-plugin");
    EXPECT_EQ (other.plugin, nullptr) << "an unknown ID made a plug-in";
}

TEST_F (ClapPlugin, offersOneStereoPairOfAudioPortsAndOneNoteInput)
{
    ClapTestHost host (module);
    ASSERT_NE (host.plugin, nullptr);
    const auto* ports = host.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    for (const bool isInput : { true, false })
    {
        SCOPED_TRACE (isInput ? "input" : "output");
        ASSERT_EQ (ports->count (host.plugin, isInput), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (host.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_FALSE (ports->get (host.plugin, 1, isInput, &info));
    }

    const auto* notes = host.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (host.plugin, true), 1u);
    EXPECT_EQ (notes->count (host.plugin, false), 0u);
    clap_note_port_info info {};
    ASSERT_TRUE (notes->get (host.plugin, 0, true, &info));
    const auto both = (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ (info.supported_dialects & both, both);
    EXPECT_NE (info.preferred_dialect & info.supported_dialects, 0u);
}

// The layouts the VST3 accepts: mono to mono, mono to stereo, stereo to stereo, and no other.
TEST_F (ClapPlugin, audioPortConfigurationsAreTheVst3sLayouts)
{
    ClapTestHost host (module);
    ASSERT_NE (host.plugin, nullptr);
    const auto* configs = host.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_NE (configs, nullptr);
    const auto* ports = host.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    std::set<std::pair<uint32_t, uint32_t>> layouts;

    for (uint32_t i = 0; i < configs->count (host.plugin); ++i)
    {
        clap_audio_ports_config config {};
        ASSERT_TRUE (configs->get (host.plugin, i, &config));
        ASSERT_TRUE (config.has_main_input && config.has_main_output) << config.name;
        layouts.insert ({ config.main_input_channel_count, config.main_output_channel_count });

        // Chosen, the configuration is what the ports say, and it plays.
        SCOPED_TRACE (config.name);
        ASSERT_TRUE (configs->select (host.plugin, config.id));
        clap_audio_port_info in {}, out {};
        ASSERT_TRUE (ports->get (host.plugin, 0, true, &in));
        ASSERT_TRUE (ports->get (host.plugin, 0, false, &out));
        EXPECT_EQ (in.channel_count, config.main_input_channel_count);
        EXPECT_EQ (out.channel_count, config.main_output_channel_count);

        ASSERT_TRUE (host.activate (48000.0, 1, 256));
        std::vector<float> input (256, 0.25f), left (256, NAN), right (256, NAN);
        const float* inputs[] { input.data(), input.data() };
        float* outputs[] { left.data(), right.data() };
        const auto status = host.process ({ inputs, in.channel_count, outputs, out.channel_count, 256, ClapInputEvents() });
        EXPECT_NE (status, CLAP_PROCESS_ERROR);

        for (uint32_t c = 0; c < out.channel_count; ++c)
            for (auto sample : c == 0 ? left : right)
                ASSERT_TRUE (std::isfinite (sample)) << "channel " << c;

        host.deactivate();
    }

    const std::set<std::pair<uint32_t, uint32_t>> expected { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    EXPECT_EQ (layouts, expected);
    EXPECT_FALSE (configs->select (host.plugin, CLAP_INVALID_ID));
}

TEST_F (ClapPlugin, reportsNoLatencyTheVst3sTailAndRendersOffline)
{
    ClapTestHost host (module);
    ASSERT_NE (host.plugin, nullptr);
    const auto* latency = host.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    const auto* tail = host.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    const auto* render = host.extension<clap_plugin_render> (CLAP_EXT_RENDER);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    ASSERT_NE (render, nullptr);

    EXPECT_TRUE (render->set (host.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (host.plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render->has_hard_realtime_requirement (host.plugin));

    ASSERT_TRUE (host.activate (48000.0, 1, 512));
    EXPECT_EQ (latency->get (host.plugin), 0u);
    EXPECT_EQ (tail->get (host.plugin), 300u * 48000u) << "the VST3's 300 seconds";
}

// What CLAP allows on the host's main thread only (its parameter, state, latency, timer and
// file descriptor calls) the plug-in calls there, through a whole life: made, played,
// edited, saved, destroyed.
TEST_F (ClapPlugin, callsTheHostsMainThreadFunctionsOnTheMainThreadOnly)
{
    std::vector<std::string> wrongThread;

    {
        ClapTestHost host (module);
        ASSERT_NE (host.plugin, nullptr);
        ASSERT_TRUE (host.activate (48000.0, 1, 512));
        std::vector<float> input (512, 0.25f), left (512), right (512);
        const float* inputs[] { input.data(), input.data() };
        float* outputs[] { left.data(), right.data() };
        EXPECT_NE (host.process (inputs, outputs, 2, 512, ClapInputEvents().paramValue (10, host.paramId ("Motion"), 2.0)), CLAP_PROCESS_ERROR);
        host.runMainLoop (50);
        host.deactivate();
        EXPECT_TRUE (host.loadState (host.saveState()));
        host.runMainLoop (50);
        wrongThread = host.wrongThreadCalls();
    }

    for (const auto& call : wrongThread)
        ADD_FAILURE() << call << " was called off the main thread";
}

// The rows a host lists, stated here independently of the plug-in's table: a stepped
// parameter in its plain values (a choice's index), a continuous one in its normalised
// position, with the VST3's defaults.
struct ExpectedParameter
{
    const char* name;
    double minimum, maximum, defaultValue;
    bool stepped;
};

const ExpectedParameter expectedParameters[] {
    { "Speed", 0.0, 1.0, 0.3015113, false },
    { "Intensity", 0.0, 1.0, 1.0, false },
    { "Pitch Source", 0.0, 2.0, 0.0, true },
    { "Pitch Depth", 0.0, 1.0, 0.5, false },
    { "Filter Source", 0.0, 2.0, 1.0, true },
    { "Filter Depth", 0.0, 1.0, 0.5, false },
    { "Flanger Source", 0.0, 2.0, 2.0, true },
    { "Flanger Depth", 0.0, 1.0, 0.5, false },
    { "Level Source", 0.0, 2.0, 1.0, true },
    { "Level Depth", 0.0, 1.0, 1.0, false },
    { "Pan Source", 0.0, 2.0, 0.0, true },
    { "Pan Depth", 0.0, 1.0, 1.0, false },
    { "Motion", 0.0, 2.0, 0.0, true },
    { "Seed", 0.0, 999.0, 0.0, true },
    { "Sync", 0.0, 1.0, 0.0, true },
    { "Rate", 0.0, 20.0, 13.0, true },
    { "Mix", 0.0, 1.0, 1.0, false },
    { "Output", 0.0, 1.0, 24.0 / 36.0, false },
    { "Note Restart", 0.0, 1.0, 0.0, true },
    { "Follow", 0.0, 1.0, 0.0, false },
    { "Character", 0.0, 1.0, 0.5, false },
};

std::vector<clap_param_info> parameterInfos (const ClapTestHost& host)
{
    std::vector<clap_param_info> infos;
    const auto* params = host.params();

    for (uint32_t i = 0; params != nullptr && i < params->count (host.plugin); ++i)
    {
        clap_param_info info {};
        EXPECT_TRUE (params->get_info (host.plugin, i, &info)) << i;
        infos.push_back (info);
    }

    return infos;
}

TEST_F (ClapPlugin, listsEveryParameterInOrderWithItsRangeDefaultAndFlags)
{
    ClapTestHost host (module);
    ASSERT_NE (host.plugin, nullptr);
    ASSERT_NE (host.params(), nullptr);
    const auto infos = parameterInfos (host);
    constexpr auto numOwn = std::size (expectedParameters);
    ASSERT_GE (infos.size(), numOwn);
    std::set<clap_id> ids;

    for (size_t i = 0; i < numOwn; ++i)
    {
        const auto& e = expectedParameters[i];
        const auto& info = infos[i];
        SCOPED_TRACE (e.name);
        EXPECT_STREQ (info.name, e.name);
        EXPECT_DOUBLE_EQ (info.min_value, e.minimum);
        EXPECT_DOUBLE_EQ (info.max_value, e.maximum);
        EXPECT_NEAR (info.default_value, e.defaultValue, 1.0e-6);
        EXPECT_NEAR (host.paramValue (info.id), e.defaultValue, 1.0e-5) << "a new instance stands at its default";
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, e.stepped);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN), 0u);
        EXPECT_TRUE (ids.insert (info.id).second) << "ID " << info.id << " twice";
        EXPECT_NE (info.id, CLAP_INVALID_ID);
    }

    // Anything after the plug-in's own is the host's bypass, nothing else.
    for (size_t i = numOwn; i < infos.size(); ++i)
        EXPECT_NE (infos[i].flags & CLAP_PARAM_IS_BYPASS, 0u) << infos[i].name;

    // Sessions keep parameters by ID: another instance gives each the same one.
    ClapTestHost other (module);
    ASSERT_NE (other.plugin, nullptr);
    const auto otherInfos = parameterInfos (other);
    ASSERT_EQ (otherInfos.size(), infos.size());

    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ (otherInfos[i].id, infos[i].id) << infos[i].name;
}

// For the same values, the CLAP's texts are the VST3's, and the VST3's texts read back to them.
TEST_F (ClapPlugin, valueTextsAreTheVst3sBothWays)
{
    ClapTestHost host (module);
    ASSERT_NE (host.plugin, nullptr);
    const auto* params = host.params();
    ASSERT_NE (params, nullptr);

    juce::VST3PluginFormat format;
    auto vst3 = loadVst3 (format, builtVst3Bundle(), 48000.0, 512);
    ASSERT_NE (vst3, nullptr);

    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE (e.name);
        const auto id = host.paramId (e.name);
        auto* reference = findParameter (*vst3, e.name);
        ASSERT_NE (id, CLAP_INVALID_ID);
        ASSERT_NE (reference, nullptr);

        for (const auto normalised : { 0.0f, 0.05f, 0.25f, 0.3015113f, 0.5f, 0.65f, 0.77f, 1.0f })
        {
            const auto plain = clapValueOf (e.name, normalised);
            const auto shown = reference->getText (normalised, 100);
            char text[CLAP_NAME_SIZE] {};
            ASSERT_TRUE (params->value_to_text (host.plugin, id, plain, text, sizeof (text))) << plain;
            EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (text)), shown) << "at " << plain;

            double read = NAN;
            ASSERT_TRUE (params->text_to_value (host.plugin, id, shown.toRawUTF8(), &read)) << shown;
            const auto expected = clapValueOf (e.name, reference->getValueForText (shown));
            EXPECT_NEAR (read, expected, 1.0e-4 * (e.maximum - e.minimum)) << shown;
        }

        // A short buffer stays terminated.
        char shortText[4] = { 'x', 'x', 'x', 'x' };
        if (params->value_to_text (host.plugin, id, e.defaultValue, shortText, sizeof (shortText)))
        {
            EXPECT_LT (strnlen (shortText, sizeof (shortText)), sizeof (shortText));
        }
    }

    vst3.reset();
    pumpMessages (20);
}
} // namespace
