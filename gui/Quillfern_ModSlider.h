#pragma once

#include "gui/Quillfern_SliderBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// Bipolar depth slider: the value is a bar growing from the centre of the track.
// The pointer maps to the whole width; every reset returns to the centre (0.5).
class Quillfern_ModSlider : public Quillfern_SliderBase
{
public:
    Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_ModSlider() override;

    void paint (juce::Graphics& g) override;

private:
    float positionToValue (float x) const override;
    juce::Rectangle<int> getValueTextArea() const override;
    void resetValue() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ModSlider)
};
} // namespace quillfern
