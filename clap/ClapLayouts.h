#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/id.h>

#include <array>

namespace quillfern::clapLayouts
{
/** A channel layout the host may choose through audio-ports-config: the ones the
    processor accepts (as the VST3 offers them), stereo first as the default. */
struct Layout
{
    clap_id id;
    const char* name;
    int inputs, outputs;
};

inline constexpr std::array<Layout, 3> layouts { {
    { 0, "Stereo", 2, 2 },
    { 1, "Mono", 1, 1 },
    { 2, "Mono to stereo", 1, 2 },
} };

const Layout* find (clap_id id) noexcept;

/** Sets the processor's buses to the layout; false when it refuses it. */
bool apply (juce::AudioProcessor& processor, const Layout& layout);
} // namespace quillfern::clapLayouts
