/*
 * Drives the choice selector through synthetic clicks, key presses, host changes and its
 * accessibility handler, then compares the parameter, the selected index and the rendered pixels.
 * One selector is bound to the filter source parameter of the fixture's processor, so the two
 * share a single value and each case first puts that value in a known state. A recorder attached
 * after this setup sees what the edit itself sends to the host. The pixel checks and click
 * positions are worked out from the fixed size of the selector, so size and geometry constants
 * have to change together.
 */
#include "GuiTestSupport.h"
#include "support/HostWindow.h"

#include "gui/Quillfern_Selector.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// Filter source defaults to Y, so resets and clicks on X or Z are told apart.
// At 70 x 19 with three choices the cells are 22.67 pixels wide, 2 apart, from x 1.
class SelectorTest : public WidgetTest
{
protected:
    // The cell constants below hold for this width only; another size moves the circles away from
    // the sampled pixels and click positions.
    SelectorTest() { selector.setSize (70, 19); }

    // Turns the stored 0..1 value into the choice index: with three choices 0, 0.5 and 1 become 0,
    // 1 and 2.
    float choice() { return parameter (kParameter_FilterSource).convertFrom0to1 (normalised (kParameter_FilterSource)); }

    Quillfern_Selector selector { processor.valueTreeState, kParameter_FilterSource };
};

// Left edge to left edge: 22.67 + 2 = 24.67, so the cells start at x 1, 25.67 and 50.33.
constexpr float kCellPitch = 68.0f / 3.0f + 2.0f;
constexpr float kGapX = 1.0f + 68.0f / 3.0f + 1.0f; // between the first and second cell

// True when some opaque pixel inside the circle of cell i is darker than the
// fill: the dim label drawn on the filled circle.
bool hasDimLabel (const juce::Image& image, int i)
{
    // The cast drops the fraction, giving 1, 25 and 50 for the three cells; the 3-pixel inset of
    // the scan absorbs that error.
    const auto left = (int) (1.0f + kCellPitch * (float) i);

    for (int y = 3; y < 16; ++y)
        for (int x = left + 3; x < left + 14; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            // Full alpha is required because blended edge pixels could look dark without being
            // part of a label. The 0.2 margin keeps small rounding differences in the white fill
            // from counting as one.
            if (pixel.getAlpha() == 255 && pixel.getBrightness() < Colours::white.getBrightness() - 0.2f)
                return true;
        }

    return false;
}
} // namespace

TEST_F (SelectorTest, SelectedCircleIsFilledWithItsLabelInTheDimColour)
{
    for (const auto selected : { 0, 2 })
    {
        // Index 0 becomes 0 and index 2 becomes 1, so both outer circles get their turn and
        // neither is the default.
        setNormalised (kParameter_FilterSource, (float) selected / 2.0f);
        const auto image = renderImage (selector);

        for (int i = 0; i < 3; ++i)
        {
            // Left interior of the circle, clear of the centred label.
            const auto interior = image.getPixelAt ((int) (1.0f + kCellPitch * (float) i) + 3, 9);

            if (i == selected)
            {
                EXPECT_TRUE (coloursNear (interior, Colours::white)) << selected << " " << i;
                EXPECT_TRUE (hasDimLabel (image, i)) << selected << " " << i;
            }
            else
            {
                EXPECT_EQ (interior.getAlpha(), 0) << selected << " " << i;
                EXPECT_FALSE (hasDimLabel (image, i)) << selected << " " << i;
            }
        }
    }
}

TEST_F (SelectorTest, PressesSelectByCell)
{
    // Here start is a normalised value while expected is a choice index. The last cell ends at
    // 50.33 + 22.67 = 73, so a press at 73.5 lies just past it and has to leave the choice alone.
    const struct
    {
        const char* name;
        float start, x;
        int clicks;
        juce::ModifierKeys mods;
        float expected;
        std::vector<float> hostValues; // normalised values the host saw
    } cases[] {
        { "third circle", 0.5f, 2.0f * kCellPitch + 10.0f, 1, leftButton(), 2.0f, { 1.0f } },
        { "first circle", 0.5f, 5.0f, 1, leftButton(), 0.0f, { 0.0f } },
        { "gap", 0.5f, kGapX, 1, leftButton(), 1.0f, {} },
        { "right of the last cell", 0.5f, 73.5f, 1, leftButton(), 1.0f, {} },
        { "double click resets, then selects", 1.0f, 5.0f, 2, leftButton(), 0.0f, { 0.5f, 0.0f } },
        { "Alt-click in a gap resets", 1.0f, kGapX, 1, alt(), 1.0f, { 0.5f } },
    };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_FilterSource, c.start);
        // Attached after the start value is set; otherwise that change would appear in the
        // recorded list.
        HostRecorder host (parameter (kParameter_FilterSource));

        click (selector, c.x, c.mods, c.clicks);

        EXPECT_EQ (choice(), c.expected) << c.name;
        EXPECT_EQ (selector.getSelectedIndex(), (int) c.expected) << c.name;
        // Comparing the whole list also catches repeated or intermediate changes. The double click
        // from 1.0 must send 0.5 for the reset and then 0.0 for the first circle, in that order.
        EXPECT_EQ (host.values, c.hostValues) << c.name;
        expectChangesInsideGestures (host);
    }
}

TEST_F (SelectorTest, HostChangeMovesTheFilledCircle)
{
    setNormalised (kParameter_FilterSource, 0.0f);
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    setNormalised (kParameter_FilterSource, 1.0f);
    EXPECT_EQ (selector.getSelectedIndex(), 2);
}

TEST_F (SelectorTest, UnboundSelectorDrawsNothingAndIgnoresClicks)
{
    Quillfern_Selector unbound (processor.valueTreeState, "NoSuchParameter");
    unbound.setSize (70, 19);

    EXPECT_TRUE (isEmpty (renderImage (unbound)));
    click (unbound, 5.0f);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
    // On a bound selector x 60 falls in the third cell and would select 2, so an index of 0 shows
    // that the click was dropped.
    click (unbound, 60.0f);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
}

TEST_F (SelectorTest, KeysStepThroughTheChoicesInsideOneGesture)
{
    const struct
    {
        float start;
        int code;
        float expected;
        const char* what;
    } cases[] = {
        { 0.0f, juce::KeyPress::rightKey, 1.0f, "right" },
        { 1.0f, juce::KeyPress::downKey, 2.0f, "down" },
        { 2.0f, juce::KeyPress::rightKey, 2.0f, "right at the last" },
        { 2.0f, juce::KeyPress::leftKey, 1.0f, "left" },
        { 1.0f, juce::KeyPress::upKey, 0.0f, "up" },
        { 0.0f, juce::KeyPress::leftKey, 0.0f, "left at the first" },
        { 1.0f, juce::KeyPress::homeKey, 0.0f, "home" },
        { 0.0f, juce::KeyPress::endKey, 2.0f, "end" },
        { 2.0f, juce::KeyPress::deleteKey, 1.0f, "delete: the default" },
        { 0.0f, juce::KeyPress::backspaceKey, 1.0f, "backspace: the default" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // This table gives choice indices, unlike the one for presses, so the start has to be
        // converted first.
        setNormalised (kParameter_FilterSource, parameter (kParameter_FilterSource).convertTo0to1 (c.start));
        HostRecorder host (parameter (kParameter_FilterSource));

        // A key at either end is still reported as used although the choice can't move, so it
        // doesn't pass on to the parent.
        EXPECT_TRUE (selector.keyPressed (juce::KeyPress (c.code)));
        EXPECT_EQ (choice(), c.expected);
        EXPECT_EQ (selector.getSelectedIndex(), (int) c.expected);
        expectChangesInsideGestures (host);
    }

    EXPECT_FALSE (selector.keyPressed (juce::KeyPress ('x')));
    // An arrow key together with the command modifier isn't a step; returning false leaves the
    // shortcut to others.
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0)));
}

TEST_F (SelectorTest, AccessibilityHandlerReadsAndSetsTheChoiceByName)
{
    selector.setTitle ("Filter source");
    const auto handler = selector.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Filter source");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), "Y");

    value->setValueAsString ("Z");
    EXPECT_EQ (choice(), 2.0f);
    EXPECT_EQ (value->getCurrentValueAsString(), "Z");

    // A name that matches no choice is ignored, so the earlier Z stays.
    value->setValueAsString ("W");
    EXPECT_EQ (choice(), 2.0f);
}

TEST_F (SelectorTest, FocusedSelectorIsOutlined)
{
    selector.setColour (controlColourId, Colours::yellow);
    const juce::Point<int> gapAtTheTop { (int) kGapX, 0 };
    EXPECT_EQ (renderImage (selector).getPixelAt (gapAtTheTop.x, gapAtTheTop.y).getAlpha(), 0);

    quillfern::test::HostWindow window (selector);
    // JUCE gives a component the keyboard focus only while its window's peer has it, so the peer
    // has to be focused before the grab.
    window.peer().focusIn();
    selector.grabKeyboardFocus();
    ASSERT_TRUE (selector.hasKeyboardFocus (false));
    const auto marked = renderImage (selector).getPixelAt (gapAtTheTop.x, gapAtTheTop.y);
    EXPECT_GT (marked.getAlpha(), 60);
    // The outline may be translucent, so alpha is tested on its own above and then forced to 255
    // to compare the colour alone.
    EXPECT_TRUE (coloursNear (marked.withAlpha ((juce::uint8) 255), Colours::yellow, 8)) << marked.toDisplayString (true);

    selector.giveAwayKeyboardFocus();
    EXPECT_EQ (renderImage (selector).getPixelAt (gapAtTheTop.x, gapAtTheTop.y).getAlpha(), 0);
}
