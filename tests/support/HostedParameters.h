#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace quillfern::test
{
/** A hosted plug-in's parameter by the name the host shows; null when there is none. */
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** Sets normalised values by name; a name the plug-in does not have fails the test. */
template <typename Settings>
void setParameters (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    for (const auto& [name, value] : settings)
    {
        auto* p = findParameter (plugin, name);
        EXPECT_NE (p, nullptr) << name;

        if (p != nullptr)
            p->setValue (value);
    }
}

/** Normalised depths that make every stage follow the generator, at a slow Speed. */
inline constexpr std::pair<const char*, float> audibleSettings[] {
    { "Speed", 0.5f },
    { "Pitch Depth", 0.8f },
    { "Filter Depth", 0.25f },
    { "Flanger Depth", 0.7f },
    { "Level Depth", 0.9f },
    { "Pan Depth", 1.0f },
};
} // namespace quillfern::test
