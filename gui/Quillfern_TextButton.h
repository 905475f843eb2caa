#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A button that draws only displayText, centred in the title font; fires on the press.
// Text too wide for the button is shortened with "…", before keptEnding when it ends in it.
class Quillfern_TextButton : public juce::TextButton,
                             public juce::Button::Listener
{
public:
    Quillfern_TextButton();
    ~Quillfern_TextButton() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The text as drawn at the button's width.
    juce::String getFittedText() const;

    // Assigned by the owner, which repaints the button afterwards.
    juce::String displayText;

    // An ending of displayText (a mark) that stays whole when the text is shortened.
    juce::String keptEnding;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_TextButton)
};
} // namespace quillfern
