#include "clap/ClapLayouts.h"

namespace quillfern::clapLayouts
{
const Layout* find (clap_id id) noexcept
{
    for (const auto& layout : layouts)
        if (layout.id == id)
            return &layout;

    return nullptr;
}

bool apply (juce::AudioProcessor& processor, const Layout& layout)
{
    const auto set = [] (int channels) {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    };

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (set (layout.inputs));
    buses.outputBuses.add (set (layout.outputs));
    return processor.setBusesLayout (buses);
}
} // namespace quillfern::clapLayouts
