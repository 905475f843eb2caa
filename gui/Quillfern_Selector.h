#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A choice parameter as a row of labelled circles; the current choice is filled.
// The arrow keys step through the choices, Home and End pick the first and last.
class Quillfern_Selector : public juce::Component,
                           public juce::SettableTooltipClient,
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
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    juce::String getSelectedName() const;

    /** Selects a choice from a key or an assistive technology, inside one gesture; an index
        outside the choices selects the nearest one.
    */
    void selectFromUser (int index);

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
