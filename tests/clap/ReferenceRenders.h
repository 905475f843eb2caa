#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillfern::test
{
/** A parameter by the name hosts show, at a normalised value (0..1, as the VST3 takes it). */
struct Setting
{
    std::string name;
    float normalised;
};

struct TimedSetting
{
    int sample;
    Setting setting;
};

struct TimedMidi
{
    int sample;
    uint8_t status, data1, data2;
};

struct HostBlock
{
    int length;
    bool playing;
};

/** One run, the same for both formats: the settings before the first block, the blocks a
    host sends, parameter changes and MIDI at their samples, the transport. The VST3 gets a
    change at the start of the block that holds it (cut its blocks there: cutAt); the CLAP
    gets each as an event inside its block.
*/
struct RenderPlan
{
    enum class Notes
    {
        clap, // note-ons and note-offs as CLAP note events, the rest as MIDI events
        midi  // everything as MIDI events
    };

    double sampleRate = 48000.0;
    int maxBlock = 512;
    std::vector<Setting> settings;
    std::vector<HostBlock> blocks;
    std::vector<TimedSetting> changes;
    std::vector<TimedMidi> midi;
    double bpm = 0.0;         // 0: the transport gives no tempo
    int64_t songPosition = 0; // of the first sample
    bool offline = false;
    Notes notes = Notes::clap;
};

std::vector<HostBlock> regularBlocks (int total, int length, bool playing = true);
/** The same blocks, each one holding one of the samples cut in two there. */
std::vector<HostBlock> cutAt (const std::vector<HostBlock>& blocks, const std::vector<int>& samples);

/** The value a CLAP host sends for a parameter at a normalised value: a stepped one's plain
    value (a choice's index, a whole number), a continuous one's normalised position, which
    a host's lane then moves along the parameter's own curve.
*/
double clapValueOf (const std::string& name, float normalised);

/** A plain value, to the VST3 as the processor's own setting of it normalises it. */
Setting plainSetting (const std::string& name, float plain);

/** The input played through the built VST3 in JUCE's host, or through the built CLAP in our
    host; an empty buffer (and a test failure) when the plug-in does not load or a name is
    unknown.
*/
juce::AudioBuffer<float> renderVst3 (const RenderPlan& plan, const juce::AudioBuffer<float>& input);
juce::AudioBuffer<float> renderClap (const RenderPlan& plan, const juce::AudioBuffer<float>& input);
} // namespace quillfern::test
