#include "presets/ReplaceStateInGestures.h"

#include "processor/HeldGestures.h"

#include <vector>

namespace quillfern
{
namespace
{
// Whether replaceState sets the parameter: the tree sets it from every child that carries
// its ID, taking the value property (the default without one) as a float, and only when that
// differs from the value it holds; a parameter without a child keeps its value.
bool replacingChangesParameter (juce::AudioProcessorValueTreeState& state, const juce::RangedAudioParameter& parameter,
                                const juce::ValueTree& newState)
{
    const auto current = state.getRawParameterValue (parameter.paramID)->load();
    const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    for (const auto& child : newState)
    {
        if (child.getProperty ("id").toString() != parameter.paramID)
            continue;

        const float value = child.getProperty ("value", defaultValue);

        if (value != current)
            return true;
    }

    return false;
}
} // namespace

void replaceStateInGestures (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& newState)
{
    std::vector<juce::AudioProcessorParameter*> changing;

    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (replacingChangesParameter (state, *ranged, newState))
                changing.push_back (parameter);

    for (auto* parameter : changing)
        beginGesture (state.processor, *parameter);

    state.replaceState (newState);

    for (auto* parameter : changing)
        endGesture (state.processor, *parameter);
}
} // namespace quillfern
