#pragma once

#include "gui/Quillfern_SliderBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// Horizontal slider: name at the left, value text at the right, a thin track and
// a lens-shaped value mark. Double click or Alt-click resets to the default,
// Shift-drag adjusts finely; typed entry, the menu and the keys come from the base.
class Quillfern_Slider : public Quillfern_SliderBase
{
public:
    Quillfern_Slider (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_Slider() override;

    void paint (juce::Graphics& g) override;

private:
    float positionToValue (float x) const override;
    juce::Rectangle<int> getValueTextArea() const override;
    void resetValue() override;

    float thumbWidth = 36.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Slider)
};
} // namespace quillfern
