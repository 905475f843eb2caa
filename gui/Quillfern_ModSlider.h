#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// Bipolar depth slider: the value is a bar growing from the centre of the track.
// The pointer maps to the whole width; a reset press returns to the centre.
class Quillfern_ModSlider : public juce::Component,
                            public Quillfern_ParameterListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modSliderChanged (Quillfern_ModSlider* slider) = 0;
    };

    Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_ModSlider() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    // Normalised position currently drawn; 0.5 is the centre.
    float getValue() const noexcept { return value; }
    const juce::String& getValueText() const noexcept { return valueText; }

private:
    float positionToValue (float x) const;
    void notifyListeners();

    juce::ListenerList<Listener> listeners;
    Quillfern_ParameterAttachment attachment;

public:
    // Drawn at the left; the owner assigns it after construction.
    juce::String labelText { "Untitled" };

private:
    juce::String valueText;
    float value = 0.0f;
    float dragStartX = 0.0f;
    bool ignoreDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ModSlider)
};
} // namespace quillfern
