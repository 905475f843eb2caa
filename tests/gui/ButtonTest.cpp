/*
 * Draws the shape and text buttons into images and reads single pixels back, and sends them mouse
 * and focus events to see how they react. A render shows the button as it is at that moment, so
 * size, shape, text and colour are set before it. Clicks are counted through a listener between
 * press and release, which tells a button that fires on the press from one that waits for the
 * release.
 */
#include "GuiTestSupport.h"
#include "support/HostWindow.h"

#include "gui/Quillfern_ShapeButton.h"
#include "gui/Quillfern_TextButton.h"
#include "gui/Theme.h"

using namespace quillfern;
using namespace quillfern::test;

namespace
{
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Presses the button and reports how many clicks its listener saw before the release.
int clicksOnPress (juce::Button& button)
{
    ClickCounter counter;
    button.addListener (&counter);
    juce::Component& component = button; // the mouse handlers are public as a component's
    component.mouseDown (mouseAt (button, 10.0f));
    const auto seen = counter.clicks;
    // The release is still sent so that the button is not left held down. The listener is removed
    // before counter goes out of scope, since the button keeps a pointer to it.
    component.mouseUp (mouseAt (button, 10.0f));
    button.removeListener (&counter);
    return seen;
}
} // namespace

TEST (ShapeButton, EachShapeDrawsItsIcon)
{
    // Each case names a pixel that the icon covers and one it must leave clear. The pairs also
    // tell similar icons apart: shape 2 draws at (8, 10) and leaves (11, 10) empty, shape 3 the
    // other way round, so swapped chevrons fail.
    const struct
    {
        int shape;
        juce::Point<int> drawn, empty;
    } cases[] {
        { 0, { 7, 10 }, { 13, 13 } }, // top-left corner
        { 1, { 13, 10 }, { 7, 7 } },  // bottom-right corner
        { 2, { 8, 10 }, { 11, 10 } }, // chevron pointing left
        { 3, { 11, 10 }, { 8, 10 } }, // chevron pointing right
        { 4, { 8, 10 }, { 14, 14 } }, // plus
        { 5, { 5, 10 }, { 10, 10 } }, // outlined box
        { 6, { 9, 9 }, { 12, 7 } },   // die: a box with a diagonal of dots
        { 6, { 4, 10 }, { 7, 10 } },
        { 7, { 4, 8 }, { 10, 11 } }, // copy: a box in front of another's corner
        { 7, { 14, 12 }, { 6, 6 } },
    };

    Quillfern_ShapeButton button;
    button.setSize (20, 20);

    for (const auto& c : cases)
    {
        button.setShape (c.shape);
        const auto image = renderImage (button);
        const auto drawn = image.getPixelAt (c.drawn.x, c.drawn.y);

        EXPECT_GT (drawn.getAlpha(), 150) << c.shape;
        // Antialiasing may leave the pixel partly transparent, so its colour is compared with the
        // alpha set to full.
        EXPECT_TRUE (coloursNear (drawn.withAlpha ((juce::uint8) 255), Colours::white)) << c.shape;
        EXPECT_EQ (image.getPixelAt (c.empty.x, c.empty.y).getAlpha(), 0) << c.shape;
    }
}

TEST (ShapeButton, CornerShapesFollowTheButtonSize)
{
    Quillfern_ShapeButton button;
    button.setSize (40, 40);
    button.setShape (1);
    const auto image = renderImage (button);

    EXPECT_GT (image.getPixelAt (33, 20).getAlpha(), 150); // right edge at w - 7
    EXPECT_GT (image.getPixelAt (20, 33).getAlpha(), 150); // bottom edge at h - 7
    // Shape 1 covers (13, 10) in a 20-pixel button. Finding it empty here shows that the corner
    // moved with the size.
    EXPECT_EQ (image.getPixelAt (13, 10).getAlpha(), 0);
}

TEST (ShapeButton, UnknownShapesDrawNothingButStillClickOnThePress)
{
    // The values next to either end of the range 0 to 7.
    for (const auto shape : { 8, -1 })
    {
        Quillfern_ShapeButton button;
        button.setSize (20, 20);
        button.setShape (shape);
        // JUCE components start out invisible, and a button that is not visible ignores the press.
        button.setVisible (true);

        EXPECT_TRUE (isEmpty (renderImage (button))) << shape;
        EXPECT_EQ (clicksOnPress (button), 1) << shape;
    }
}

TEST (TextButton, DrawsItsTextOnlyAndClicksOnThePress)
{
    Quillfern_TextButton button;
    button.setSize (310, 20);
    button.setVisible (true);

    EXPECT_TRUE (isEmpty (renderImage (button)));

    button.displayText = "Default";
    const auto image = renderImage (button);
    EXPECT_FALSE (isEmpty (image));
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);   // centred: nothing at the far left
    EXPECT_EQ (image.getPixelAt (305, 10).getAlpha(), 0); // nor at the far right

    EXPECT_EQ (clicksOnPress (button), 1);
}

TEST (TextButton, DefaultColoursAreWhiteAndGrey)
{
    Quillfern_TextButton text;
    Quillfern_ShapeButton shape;

    // No colour has been set, so these are the defaults. The casts give the list one common
    // pointer type.
    for (juce::Component* button : { static_cast<juce::Component*> (&text), static_cast<juce::Component*> (&shape) })
    {
        EXPECT_EQ (button->findColour (buttonColourId), Colours::white);
        EXPECT_EQ (button->findColour (buttonDownColourId), Colours::grey);
    }
}

// Reached by Tab and outlined while focused; a click leaves the focus where it was.
TEST (ButtonFocus, FocusedButtonsAreOutlinedAndClicksDoNotTakeTheFocus)
{
    Quillfern_ShapeButton shape;
    shape.setShape (4);
    Quillfern_TextButton text;
    text.displayText = "Default";

    for (auto* button : { static_cast<juce::Button*> (&shape), static_cast<juce::Button*> (&text) })
    {
        button->setSize (button == &shape ? 20 : 120, 20);
        // Differs from the default white, so the check below shows that the outline follows this
        // colour.
        button->setColour (buttonColourId, Colours::grey);
        EXPECT_TRUE (button->getWantsKeyboardFocus());
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());

        const juce::Point<int> corner { 1, button->getHeight() / 2 };
        EXPECT_EQ (renderImage (*button).getPixelAt (corner.x, corner.y).getAlpha(), 0);

        // JUCE gives the keyboard focus only to a component that is showing in a window, so this
        // comes before grabKeyboardFocus.
        quillfern::test::HostWindow window (*button);
        window.peer().focusIn();
        button->grabKeyboardFocus();
        ASSERT_TRUE (button->hasKeyboardFocus (false));
        const auto marked = renderImage (*button).getPixelAt (0, corner.y);
        // The outline may be translucent, so its strength and its colour are checked separately.
        EXPECT_GT (marked.getAlpha(), 60);
        EXPECT_TRUE (coloursNear (marked.withAlpha ((juce::uint8) 255), Colours::grey, 8)) << marked.toDisplayString (true);

        button->giveAwayKeyboardFocus();
        EXPECT_EQ (renderImage (*button).getPixelAt (0, corner.y).getAlpha(), 0);
    }
}

TEST (ButtonFocus, TextButtonIsNamedByWhatItShows)
{
    Quillfern_TextButton text;
    text.displayText = "Glass Harp";
    EXPECT_EQ (text.createAccessibilityHandler()->getTitle(), "Glass Harp");
    EXPECT_EQ (text.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);

    // A title goes in front of the shown text instead of replacing it. A new handler is created
    // for each check, so it reads the title as it is now.
    text.setTitle ("Preset");
    EXPECT_EQ (text.createAccessibilityHandler()->getTitle(), "Preset: Glass Harp");
}
