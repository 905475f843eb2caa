#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quillfern
{
// Which value text a continuous parameter shows.
enum class ParameterUnit
{
    Text,
    Decibel,
    Degree,
    BipolarDegree,
    Hz,
    BipolarHz,
    Millisecond,
    Percent,
    BipolarPercent,
    Speed,
    Interpolation
};

// Which curve maps the host's normalised position to a continuous parameter's value.
enum class ParameterMapping
{
    Linear,
    Quadratic,
    BipolarQuadratic,
    Cubic,
    BipolarCubic
};

std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String parameterID,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterUnit unit,
                                                                      ParameterMapping mapping);

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String parameterID,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex);

class SyncedSpeedText;

// Makes the plug-in's parameters (the twelve, then Motion, Seed, Sync, Rate, Mix and Output), adds
// them to the tree in host order and gives the tree its "Parameters" state. With a
// synced-speed text, Speed's text shows the tempo-synced Speed while Sync drives it.
void addPluginParameters (juce::AudioProcessorValueTreeState& valueTreeState,
                          const SyncedSpeedText* syncedSpeedText = nullptr);
} // namespace quillfern
