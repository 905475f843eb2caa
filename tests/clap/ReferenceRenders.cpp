#include "ReferenceRenders.h"

#include "ClapTestHost.h"

#include "processor/PluginProcessor.h"
#include "support/HostedParameters.h"
#include "support/PluginScan.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quillfern::test
{
std::vector<HostBlock> regularBlocks (int total, int length, bool playing)
{
    std::vector<HostBlock> blocks;

    for (int done = 0; done < total; done += length)
        blocks.push_back ({ std::min (length, total - done), playing });

    return blocks;
}

std::vector<HostBlock> cutAt (const std::vector<HostBlock>& blocks, const std::vector<int>& samples)
{
    std::vector<HostBlock> result;
    auto start = 0;

    for (const auto& block : blocks)
    {
        auto from = start;

        for (auto cut : samples)
            if (cut > from && cut < start + block.length)
            {
                result.push_back ({ cut - from, block.playing });
                from = cut;
            }

        result.push_back ({ start + block.length - from, block.playing });
        start += block.length;
    }

    return result;
}

namespace
{
juce::RangedAudioParameter* rangedParameter (QuillfernTemplateAudioProcessor& processor, const std::string& name)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getName (100) == juce::String (name))
            return ranged;

    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}
} // namespace

double clapValueOf (const std::string& name, float normalised)
{
    QuillfernTemplateAudioProcessor reference;
    auto* parameter = rangedParameter (reference, name);

    if (parameter == nullptr)
        return 0.0;

    const auto stepped = parameter->getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps();
    return stepped ? (double) parameter->convertFrom0to1 (normalised) : (double) normalised;
}

Setting plainSetting (const std::string& name, float plain)
{
    QuillfernTemplateAudioProcessor reference;
    auto* parameter = rangedParameter (reference, name);
    return { name, parameter != nullptr ? parameter->convertTo0to1 (plain) : 0.0f };
}

namespace
{
int totalLength (const RenderPlan& plan)
{
    auto total = 0;

    for (const auto& block : plan.blocks)
        total += block.length;

    return total;
}
} // namespace

juce::AudioBuffer<float> renderVst3 (const RenderPlan& plan, const juce::AudioBuffer<float>& input)
{
    juce::VST3PluginFormat format;
    auto plugin = loadVst3 (format, builtVst3Bundle(), plan.sampleRate, plan.maxBlock);

    if (plugin == nullptr)
        return {};

    const auto set = [&plugin] (const Setting& s) {
        auto* p = findParameter (*plugin, s.name);

        if (p == nullptr)
            ADD_FAILURE() << "the VST3 has no parameter " << s.name;
        else
            p->setValue (s.normalised);

        return p != nullptr;
    };

    TestPlayHead playHead;
    playHead.sampleRate = plan.sampleRate;
    playHead.bpm = plan.bpm;
    plugin->setPlayHead (&playHead);
    plugin->setNonRealtime (plan.offline);
    plugin->prepareToPlay (plan.sampleRate, plan.maxBlock);

    for (const auto& s : plan.settings)
        if (! set (s))
            return {};

    const auto total = totalLength (plan);
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> block (2, plan.maxBlock);
    juce::MidiBuffer midi;
    auto start = 0;

    for (const auto& b : plan.blocks)
    {
        for (const auto& change : plan.changes)
        {
            if (change.sample > start && change.sample < start + b.length)
                ADD_FAILURE() << "the VST3's blocks are not cut at sample " << change.sample;
            else if (change.sample == start && ! set (change.setting))
                return {};
        }

        if (b.length > block.getNumSamples())
            block.setSize (2, b.length);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, b.length);

        for (int c = 0; c < 2; ++c)
            view.copyFrom (c, 0, input, c, start, b.length);

        midi.clear();

        for (const auto& m : plan.midi)
            if (m.sample >= start && m.sample < start + b.length)
                midi.addEvent (juce::MidiMessage (m.status, m.data1, m.data2), m.sample - start);

        playHead.playing = b.playing;
        playHead.position = plan.songPosition + start;
        plugin->processBlock (view, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, view, c, 0, b.length);

        start += b.length;
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
    return output;
}

juce::AudioBuffer<float> renderClap (const RenderPlan& plan, const juce::AudioBuffer<float>& input)
{
    ClapTestHost host (builtClapModule());

    if (host.plugin == nullptr)
    {
        ADD_FAILURE() << "the CLAP did not load: " << builtClapModule().error();
        return {};
    }

    ClapInputEvents events;

    const auto add = [&host, &events] (uint32_t time, const Setting& s) {
        const auto id = host.paramId (s.name);

        if (id == CLAP_INVALID_ID)
            ADD_FAILURE() << "the CLAP has no parameter " << s.name;
        else
            events.paramValue (time, id, clapValueOf (s.name, s.normalised));

        return id != CLAP_INVALID_ID;
    };

    for (const auto& s : plan.settings)
        if (! add (0, s))
            return {};

    for (const auto& change : plan.changes)
        if (! add ((uint32_t) change.sample, change.setting))
            return {};

    for (const auto& m : plan.midi)
    {
        const auto type = m.status & 0xf0;
        const auto channel = (int16_t) (m.status & 0x0f);
        const auto isNoteOn = type == 0x90 && m.data2 > 0, isNoteOff = type == 0x80 || (type == 0x90 && m.data2 == 0);

        if (plan.notes == RenderPlan::Notes::clap && isNoteOn)
            events.noteOn ((uint32_t) m.sample, (int16_t) m.data1, channel, m.data2 / 127.0);
        else if (plan.notes == RenderPlan::Notes::clap && isNoteOff)
            events.noteOff ((uint32_t) m.sample, (int16_t) m.data1, channel);
        else
            events.midi ((uint32_t) m.sample, m.status, m.data1, m.data2);
    }

    events.sorted();

    if (plan.offline)
    {
        const auto* render = host.extension<clap_plugin_render> (CLAP_EXT_RENDER);

        if (render == nullptr || ! render->set (host.plugin, CLAP_RENDER_OFFLINE))
        {
            ADD_FAILURE() << "the CLAP refuses to render offline";
            return {};
        }
    }

    if (! host.activate (plan.sampleRate, 1, (uint32_t) plan.maxBlock))
    {
        ADD_FAILURE() << "the CLAP did not activate";
        return {};
    }

    const auto total = totalLength (plan);
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> in (2, plan.maxBlock), out (2, plan.maxBlock);
    auto start = 0;

    for (const auto& b : plan.blocks)
    {
        for (int c = 0; c < 2; ++c)
            in.copyFrom (c, 0, input, c, start, b.length);

        const auto transport = makeTransport (b.playing, plan.songPosition + start, plan.sampleRate, plan.bpm);
        const auto status = host.process (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), 2, (uint32_t) b.length,
                                          events.within ((uint32_t) start, (uint32_t) b.length), &transport);

        if (status == CLAP_PROCESS_ERROR)
        {
            ADD_FAILURE() << "the CLAP's process failed at sample " << start;
            return {};
        }

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, out, c, 0, b.length);

        start += b.length;
    }

    host.deactivate();
    return output;
}
} // namespace quillfern::test
