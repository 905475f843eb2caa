#include "gui/Quillfern_TextButton.h"

#include "gui/Quillfern_FocusKeeper.h"
#include "gui/Theme.h"

namespace quillfern
{
Quillfern_TextButton::Quillfern_TextButton()
    : juce::TextButton ("Text")
{
    setTriggeredOnMouseDown (true);
    // Reached by Tab; a click leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setColour (quillfern::buttonColourId, Colours::white);
    setColour (quillfern::buttonDownColourId, Colours::grey);
}

Quillfern_TextButton::~Quillfern_TextButton() = default;

void Quillfern_TextButton::paint (juce::Graphics& g)
{
    g.setColour (findColour (isMouseButtonDown() ? quillfern::buttonDownColourId : quillfern::buttonColourId));
    g.setFont (Fonts::title);
    // Already fitted: JUCE's own shortening would cut the kept ending too.
    g.drawText (getFittedText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, false);

    if (hasKeyboardFocus (false))
        drawFocusMark (g, getLocalBounds(), findColour (quillfern::buttonColourId));
}

juce::String Quillfern_TextButton::getFittedText() const
{
    const auto& font = Fonts::title;
    const auto width = (float) getWidth();

    if (font.getStringWidthFloat (displayText) <= width)
        return displayText;

    const auto kept = keptEnding.isNotEmpty() && displayText.endsWith (keptEnding) ? keptEnding : juce::String();
    const auto ending = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + kept;
    const auto head = displayText.dropLastCharacters (kept.length());

    // The longest start of the text that fits with the ending after it.
    int low = 0;
    int high = head.length();

    while (low < high)
    {
        const auto mid = (low + high + 1) / 2;

        if (font.getStringWidthFloat (head.substring (0, mid).trimEnd() + ending) <= width)
            low = mid;
        else
            high = mid - 1;
    }

    return head.substring (0, low).trimEnd() + ending;
}

std::unique_ptr<juce::AccessibilityHandler> Quillfern_TextButton::createAccessibilityHandler()
{
    // A button whose title is what it shows: the shown text is not the juce::Button's text.
    class Handler : public juce::AccessibilityHandler
    {
    public:
        explicit Handler (Quillfern_TextButton& b)
            : juce::AccessibilityHandler (b,
                                          juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&b] { b.triggerClick(); })),
              button (b)
        {
        }

        juce::String getTitle() const override
        {
            return button.getTitle().isNotEmpty() ? button.getTitle() + ": " + button.displayText : button.displayText;
        }

    private:
        Quillfern_TextButton& button;
    };

    return std::make_unique<Handler> (*this);
}

void Quillfern_TextButton::buttonClicked (juce::Button*)
{
    repaint();
}

void Quillfern_TextButton::focusGained (FocusChangeType cause)
{
    juce::TextButton::focusGained (cause);
    Quillfern_FocusKeeper::gained (*this, cause);
}

void Quillfern_TextButton::focusLost (FocusChangeType cause)
{
    juce::TextButton::focusLost (cause);
    Quillfern_FocusKeeper::lost (*this);
}
} // namespace quillfern
