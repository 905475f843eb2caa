#pragma once

#include "gui/Quillfern_SliderBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// The effect family's slider: the value is a bar growing along the track from where the
// parameter is 0 (the centre for a bipolar depth, the left end for Mix, 0 dB for Output).
// The pointer maps to the whole width. A depth resets to 0, which means no modulation,
// whatever its default; other parameters reset to their default.
class Quillfern_ModSlider : public Quillfern_SliderBase
{
public:
    enum class Reset
    {
        toZero,
        toDefault
    };

    Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID, Reset resetTo = Reset::toZero);
    ~Quillfern_ModSlider() override;

    void paint (juce::Graphics& g) override;

private:
    float positionToValue (float x) const override;
    juce::Rectangle<int> getValueTextArea() const override;
    void resetValue() override;

    Reset reset;
    float origin = 0.5f; // the normalised position of 0, where the bar starts

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ModSlider)
};
} // namespace quillfern
