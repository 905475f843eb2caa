#pragma once

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvel::fuzz
{
// JUCE's message manager for the whole run: the parameter tree starts a timer.
// Never shut down: at exit JUCE's own statics may already be gone.
inline void initialiseJuce()
{
    static const bool initialised = [] { juce::initialiseJuce_GUI(); return true; }();
    juce::ignoreUnused (initialised);
}

// Stops the run, so libFuzzer keeps the input as a crash.
inline void check (bool condition)
{
    if (! condition)
        std::abort();
}

// Every parameter finite and within its range.
inline void checkParameters (QuillfernTemplateAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        check (ranged != nullptr);

        const auto normalised = ranged->getValue();
        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f);

        const auto plain = processor.valueTreeState.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        check (std::isfinite (plain) && plain >= range.start && plain <= range.end);
    }
}

// Two instances hold the same preset path and the same values. Values compare with
// a tolerance: the value curves' round trip through the normalised position moves a
// float by a few units in the last place.
inline void checkSameState (QuillfernTemplateAudioProcessor& a, QuillfernTemplateAudioProcessor& b)
{
    check (a.presetManager.getPresetPath() == b.presetManager.getPresetPath());

    for (auto* parameter : a.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto x = a.valueTreeState.getRawParameterValue (id)->load();
        const auto y = b.valueTreeState.getRawParameterValue (id)->load();
        check (std::abs (x - y) <= 1.0e-5f * std::max (1.0f, std::abs (x)));
    }
}

inline juce::MemoryBlock stateOf (QuillfernTemplateAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// A starting point away from the defaults, so a half-applied input shows.
inline void setStartingValues (QuillfernTemplateAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.3f);

    processor.presetManager.setPresetPath ("/start/Start.qf");
}
} // namespace orvel::fuzz
