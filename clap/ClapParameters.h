#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/ext/params.h>

namespace quillfern::clapParameters
{
/** A parameter's CLAP ID is its index in the processor's list, which is the parameter
    table's order: new parameters go last, so an ID never changes between releases. */
inline clap_id idOf (int index) noexcept { return (clap_id) index; }

/** The parameter a CLAP ID names, or null. */
juce::RangedAudioParameter* find (juce::AudioProcessor& processor, clap_id id) noexcept;

/** Stepped parameters (choices, whole numbers, switches) show the host the index of their
    step, 0 to steps - 1 (a choice's index, a whole number's distance from its minimum);
    continuous ones their normalised position 0..1, as the VST3 does, so a host's lane moves
    along the same curve. */
bool isStepped (const juce::RangedAudioParameter& parameter) noexcept;

double toClap (const juce::RangedAudioParameter& parameter, float normalised) noexcept;
float toNormalised (const juce::RangedAudioParameter& parameter, double clapValue) noexcept;

void fillInfo (const juce::RangedAudioParameter& parameter, int index, clap_param_info_t& info) noexcept;

/** The text the VST3 shows for a value, written into text (capacity bytes, terminated). */
bool valueToText (const juce::RangedAudioParameter& parameter, double clapValue, char* text, std::uint32_t capacity);

/** The value a text names, as the VST3 reads it. */
bool textToValue (const juce::RangedAudioParameter& parameter, const char* text, double& clapValue);
} // namespace quillfern::clapParameters
