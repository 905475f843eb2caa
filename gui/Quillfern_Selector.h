#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A choice parameter as a row of labelled circles; the current choice is filled.
class Quillfern_Selector : public juce::Component,
                           public Quillfern_ParameterListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectorChanged (Quillfern_Selector* selector) = 0;
    };

    Quillfern_Selector (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_Selector() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }

private:
    struct Cells
    {
        int count = 0;
        float width = 0.0f, pitch = 0.0f;

        float left (int i) const noexcept { return (float) i * pitch + 1.0f; }
    };

    // Zero cells when unbound, so nothing is drawn or hit.
    Cells getCells() const;
    void notifyListeners();

    juce::ListenerList<Listener> listeners;
    Quillfern_ParameterAttachment attachment;
    int selectedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Selector)
};
} // namespace quillfern
