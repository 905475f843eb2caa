#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A small chevron bound to a depth parameter: dim while the depth sits at its
// centre (no modulation), lit otherwise. Display only.
class Quillfern_Connector : public juce::Component,
                            public juce::SettableTooltipClient,
                            public Quillfern_ParameterListener
{
public:
    Quillfern_Connector (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_Connector() override;

    void paint (juce::Graphics& g) override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    float getValue() const noexcept { return value; }

private:
    Quillfern_ParameterAttachment attachment;
    float value = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Connector)
};
} // namespace quillfern
