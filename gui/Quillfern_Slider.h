#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// Horizontal slider: name at the left, value text at the right, a thin track and
// a lens-shaped value mark. Double click or Alt-click resets to the default,
// Shift-drag adjusts finely.
class Quillfern_Slider : public juce::Component,
                         public Quillfern_ParameterListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sliderChanged (Quillfern_Slider* slider) = 0;
    };

    Quillfern_Slider (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_Slider() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    // Normalised position currently drawn.
    float getValue() const noexcept { return value; }
    const juce::String& getValueText() const noexcept { return valueText; }

private:
    float positionToValue (float x) const;
    void notifyListeners();

    juce::ListenerList<Listener> listeners;
    Quillfern_ParameterAttachment attachment;
    float thumbWidth = 36.0f;

public:
    // Drawn at the left; the owner assigns it after construction.
    juce::String labelText { "Untitled" };

private:
    juce::String valueText;
    float value = 0.0f;
    float dragStartX = 0.0f;
    bool ignoreDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Slider)
};
} // namespace quillfern
