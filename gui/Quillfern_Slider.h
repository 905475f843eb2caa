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

protected:
    juce::Rectangle<int> getValueTextArea() const override;
    void resetValue() override;
    void notifyListeners() override;

private:
    float positionToValue (float x) const;

    juce::ListenerList<Listener> listeners;
    float thumbWidth = 36.0f;

    float dragStartX = 0.0f;
    bool ignoreDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Slider)
};
} // namespace quillfern
