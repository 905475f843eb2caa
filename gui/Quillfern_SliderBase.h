#pragma once

#include "gui/Quillfern_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quillfern
{
/** What both slider kinds share: the bound parameter and its value text, the pointer (a
    press sets the value where it lands, a double or Alt-click resets, Shift drags finely,
    the wheel steps, each inside one gesture), typed value entry over the value text, the
    right-click menu, the keyboard (arrows, Home, End, Delete, Return), the focus mark and
    the accessibility handler. A slider kind maps the pointer to a value and draws.
*/
class Quillfern_SliderBase : public juce::Component,
                             public juce::SettableTooltipClient,
                             public Quillfern_ParameterListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sliderChanged (Quillfern_SliderBase* slider) = 0;
    };

    enum MenuItem
    {
        enterValueItem = 1,
        resetItem
    };

    // How long after "Enter value…" the field checks that it still has the keys.
    static constexpr int kMenuFocusSettleMs = 150;

    Quillfern_SliderBase (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_SliderBase() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) override;

    // Normalised position currently drawn.
    float getValue() const noexcept { return value; }
    const juce::String& getValueText() const noexcept { return valueText; }

    /** Opens the text editor over the value text, filled with the value text and selected. */
    void showValueEditor();
    bool isValueEditorShowing() const noexcept { return editing; }
    juce::TextEditor& getValueEditor() noexcept { return valueEditor; }

    /** Sets the parameter from typed text, clamped to its range, inside one gesture; text
        that reads as no value leaves the parameter alone and returns false.
    */
    bool applyValueText (const juce::String& text);

    /** Sets the normalised value from a key or an assistive technology, inside one gesture. */
    void setValueFromUser (float normalised);

    /** The reset of a double click, inside one gesture. */
    void resetFromUser();

    /** Offers "Enter value…" and "Reset to default". */
    void showContextMenu();

    /** While something else decides the value (Sync drives Speed), the slider shows the value
        in use, drawn dimmed, and takes no edits: the pointer, the keys, typed entry, the menu
        and assistive technologies leave the parameter alone. release() hands it back.
    */
    void holdAt (float normalised);
    void release();
    bool isHeld() const noexcept { return held; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // Drawn at the left; the owner assigns it after construction.
    juce::String labelText { "Untitled" };

protected:
    /** For the first lines of mouseDown: a right-click opens the menu and a Ctrl-click (Cmd on
        a Mac) the value editor. Returns true when it took the press; mouseDrag and mouseUp then
        ask pressWasTaken and leave the value alone.
    */
    bool takeEditingPress (const juce::MouseEvent& e);
    bool pressWasTaken() const noexcept { return pressTaken; }
    bool releaseTakenPress();

    /** The normalised value a press or a plain drag at x sets. */
    virtual float positionToValue (float x) const = 0;

    /** The room between the texts and the slider's sides, where the focus mark runs. */
    static constexpr int textInset = 3;

    /** Where the value text is drawn; the value editor covers its right half. */
    virtual juce::Rectangle<int> getValueTextArea() const = 0;
    virtual void resetValue() = 0;

    /** Tells the listeners the value moved; they may delete the slider. */
    void notifyListeners();

    /** Shows the menu and calls onChosen with the item (0 when dismissed); tests replace it. */
    virtual void launchMenu (juce::PopupMenu menu, std::function<void (int)> onChosen);

    Quillfern_ParameterAttachment attachment;
    juce::String valueText;
    float value = 0.0f;

private:
    /** After "Enter value…": takes the focus back to the open field if its window lost it. */
    void reclaimFocusForValueEditor();

    /** keepFocus: the slider takes the focus back (Return, Escape); false when the focus
        has already gone elsewhere.
    */
    void closeValueEditor (bool commit, bool keepFocus);

    juce::ListenerList<Listener> listeners;
    juce::TextEditor valueEditor;
    bool editing = false;
    bool pressTaken = false;
    float dragStartX = 0.0f;
    bool ignoreDrag = false; // a reset press: its drag leaves the value alone
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (Quillfern_SliderBase)
};
} // namespace quillfern
