#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quillfern
{
// One "--set ID=VALUE" from the command line, not yet checked against the parameters.
struct ParameterSetting
{
    juce::String parameterID;
    juce::String valueText;
};

// The longest tail, in seconds: an hour is far past any decay. The renderer still checks the
// sample count against the output format, as a file can state any sample rate.
constexpr int maxTailSeconds = 3600;

// The longest pre-roll, in seconds: hosts run a few seconds at most.
constexpr int maxPreRollSeconds = 60;

// The farthest start position either way, in seconds (about 31 years): Song's motion
// repeats every three hours, so any of them renders at once; at any sample rate a reader
// gives, the position in samples stays far inside 64 bits.
constexpr int maxStartSeconds = 1000000000;

// What the command line asks the renderer to do.
struct RenderOptions
{
    juce::File inputFile;
    juce::File outputFile;
    juce::File presetFile;       // where --preset leads among the files; see applyPreset()
    juce::String presetArgument; // --preset as given
    juce::File midiFile;         // --midi: a standard MIDI file whose note-ons play against the input
    std::vector<ParameterSetting> settings;
    double tailSeconds = 0.0;
    double startSeconds = 0.0;   // song position of the input's first sample
    double preRollSeconds = 0.0; // silence run first with the transport stopped at the start, not written
    double tempoBpm = 0.0;       // 0: the render gives no tempo
    int blockSize = 512;
    int bitsPerSample = 0; // 0 until --bits: the output format's default
    bool showHelp = false;
    bool listParameters = false;
    bool showVersion = false;
};

// Reads the arguments (without the program name) into options.
// Returns an empty string on success, otherwise a one-line reason.
juce::String parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

// The text printed for --help.
juce::String getRenderUsage();
} // namespace quillfern
