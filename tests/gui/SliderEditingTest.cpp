/*
 * Exercises the ways of editing a slider other than plain dragging: keys, typed text, the value
 * editor, the context menu and the accessibility interface. The fixture's sliders share one
 * processor, and since the tables reuse them, each row sets the parameter again before it acts.
 * Most cases attach a host recorder after that and check the resulting value and that changes stay
 * inside gestures. Menus are answered synchronously by a subclass, while closing the editor and
 * regaining the window focus need the message loop to be pumped before the result is checked.
 */
#include "GuiTestSupport.h"
#include "support/HostWindow.h"

#include "gui/Quillfern_ModSlider.h"
#include "gui/Quillfern_Slider.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

#include <functional>

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// A slider whose menu is answered at once with `pick`, as a user choosing that item would.
template <typename SliderType>
class MenuAnswering : public SliderType
{
public:
    using SliderType::SliderType;

    // Item id to answer with; 0 is what JUCE reports for a dismissed menu. It is read when the
    // menu launches, so it has to be set before the press, and it stays in force for later menus.
    int pick = 0;
    // Texts of the items in the last menu launched, in menu order; still empty if no menu came up
    // since it was cleared.
    juce::StringArray offered;

    // Replaces the real popup, which would need a user and a running message loop. The callback
    // runs before this returns, so a test can check the effect directly after the mouse press.
    void launchMenu (juce::PopupMenu menu, std::function<void (int)> onChosen) override
    {
        offered.clear();

        // The iterator starts before the first item, so next() has to succeed before getItem() is
        // read; an empty menu leaves the list empty.
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            offered.add (items.getItem().text);

        onChosen (pick);
    }
};

using Slider = MenuAnswering<Quillfern_Slider>;
using ModSlider = MenuAnswering<Quillfern_ModSlider>;

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
// JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS. Using it instead of the
// Ctrl modifier matters on macOS, where Ctrl with a click counts as a popup-menu click.
inline juce::ModifierKeys ctrl() { return juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier); }

class SliderEditingTest : public WidgetTest
{
protected:
    SliderEditingTest()
    {
        speed.setSize (210, 40);
        pitch.setSize (120, 40);
        level.setSize (120, 40);
        // Only this slider gets a drawn name; the accessibility test relies on pitch staying
        // without one.
        speed.labelText = "Speed";
    }

    // Value in the parameter's own unit, such as Hz or percent, whereas normalised() gives the
    // 0..1 form.
    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (normalised (id)); }

    Slider speed { processor.valueTreeState, kParameter_Speed };
    Slider intensity { processor.valueTreeState, kParameter_Intensity };
    ModSlider pitch { processor.valueTreeState, kParameter_PitchDepth };
    ModSlider level { processor.valueTreeState, kParameter_LevelDepth }; // default +100 %, not the centre
};

// Leaves the text character at 0, which is enough for command keys. A text field inserts the text
// character, so typed digits have to be built with one.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }
} // namespace

TEST_F (SliderEditingTest, KeysStepJumpAndResetInsideOneGesture)
{
    const auto shiftKey = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto speedDefault = parameter (kParameter_Speed).getDefaultValue();

    // Start and expected are normalised. An arrow moves by 0.01 and with Shift by 0.001, so 0.5
    // goes to 0.51 or 0.501. From 0.995 a full step would reach 1.005 and is clamped to 1.
    const struct
    {
        Quillfern_SliderBase& slider;
        juce::String id;
        float start;
        juce::KeyPress pressed;
        float expected;
        const char* what;
    } cases[] = {
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::rightKey), 0.51f, "right" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::upKey), 0.51f, "up" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::leftKey), 0.49f, "left" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::downKey), 0.49f, "down" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::rightKey, shiftKey), 0.501f, "shift right" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::leftKey, shiftKey), 0.499f, "shift left" },
        { speed, kParameter_Speed, 0.995f, key (juce::KeyPress::rightKey), 1.0f, "right at the top" },
        { speed, kParameter_Speed, 0.0f, key (juce::KeyPress::downKey), 0.0f, "down at the bottom" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::homeKey), 0.0f, "home" },
        { speed, kParameter_Speed, 0.5f, key (juce::KeyPress::endKey), 1.0f, "end" },
        { speed, kParameter_Speed, 0.9f, key (juce::KeyPress::deleteKey), speedDefault, "delete" },
        { speed, kParameter_Speed, 0.9f, key (juce::KeyPress::backspaceKey), speedDefault, "backspace" },
        { pitch, kParameter_PitchDepth, 0.5f, key (juce::KeyPress::rightKey), 0.51f, "depth right" },
        { pitch, kParameter_PitchDepth, 0.5f, key (juce::KeyPress::endKey), 1.0f, "depth end" },
        { pitch, kParameter_PitchDepth, 0.9f, key (juce::KeyPress::deleteKey), 0.5f, "depth delete" },
        { level, kParameter_LevelDepth, 0.2f, key (juce::KeyPress::backspaceKey), 0.5f, "level backspace: the centre" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setNormalised (c.id, c.start);
        // A fresh recorder for each row, made after the start value is set, keeps the counts to
        // the single key press.
        HostRecorder host (parameter (c.id));

        EXPECT_TRUE (c.slider.keyPressed (c.pressed));
        EXPECT_NEAR (normalised (c.id), c.expected, 1.0e-5f);
        EXPECT_NEAR (c.slider.getValue(), c.expected, 1.0e-5f);
        EXPECT_EQ (c.slider.getValueText(), parameter (c.id).getCurrentValueAsText());
        expectChangesInsideGestures (host);
        // Holds even where the value can't move, as with the down key at 0: the key still opens
        // exactly one gesture.
        EXPECT_EQ (host.begins, 1);
    }
}

TEST_F (SliderEditingTest, KeysThatAreNotTheSlidersPassOnUntouched)
{
    const auto ctrlKey = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const auto altKey = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    // Shift is the one modifier the slider accepts with arrows; with Ctrl or Alt they belong to
    // someone else, as do Tab for focus travel and Ctrl+Z.
    const juce::KeyPress others[] = {
        key ('a'),
        key (juce::KeyPress::tabKey),
        key (juce::KeyPress::spaceKey),
        key (juce::KeyPress::escapeKey),
        key (juce::KeyPress::rightKey, ctrlKey),
        key (juce::KeyPress::leftKey, altKey),
        key ('z', ctrlKey),
    };

    for (const auto& pressed : others)
    {
        setNormalised (kParameter_Speed, 0.5f);
        HostRecorder host (parameter (kParameter_Speed));
        // False is what lets JUCE offer the key to the parent components; returning true here
        // would swallow host or window shortcuts.
        EXPECT_FALSE (speed.keyPressed (pressed)) << pressed.getTextDescription();
        EXPECT_EQ (normalised (kParameter_Speed), 0.5f);
        EXPECT_EQ (host.begins, 0);
        EXPECT_FALSE (speed.isValueEditorShowing());
    }
}

// Typed text as the value texts show it, bare, with its unit in any spacing or case, and
// out of range (clamped, and the clamped value is what the slider then shows).
TEST_F (SliderEditingTest, TypedValuesAreReadLikeTheValueTextsAndClamped)
{
    // Expected values are in the parameter's unit. A unit prefix is scaled, so 0.005 kHz becomes 5
    // Hz, and a comma works as the decimal point. The limits show in the clamped rows: 20 becomes
    // 10 Hz, 0 becomes 0.1 Hz and -150 becomes -100 %.
    const struct
    {
        Quillfern_SliderBase& slider;
        juce::String id;
        const char* typed;
        float expected;
    } cases[] = {
        { speed, kParameter_Speed, "2.5 Hz", 2.5f },
        { speed, kParameter_Speed, "2.5", 2.5f },
        { speed, kParameter_Speed, "2.5hz", 2.5f },
        { speed, kParameter_Speed, " 4.00 Hz ", 4.0f },
        { speed, kParameter_Speed, "0.005 kHz", 5.0f },
        { speed, kParameter_Speed, "1e0", 1.0f },
        { speed, kParameter_Speed, "2,5 Hz", 2.5f },
        { speed, kParameter_Speed, "20", 10.0f },
        { speed, kParameter_Speed, "0", 0.1f },
        { speed, kParameter_Speed, "-3 Hz", 0.1f },
        { intensity, kParameter_Intensity, "50", 50.0f },
        { intensity, kParameter_Intensity, "50 %", 50.0f },
        { intensity, kParameter_Intensity, "50%", 50.0f },
        { intensity, kParameter_Intensity, "-20%", 0.0f },
        { intensity, kParameter_Intensity, "150 %", 100.0f },
        { pitch, kParameter_PitchDepth, "-20%", -20.0f },
        { pitch, kParameter_PitchDepth, "+50.0 %", 50.0f },
        { pitch, kParameter_PitchDepth, "50", 50.0f },
        { pitch, kParameter_PitchDepth, ".5", 0.5f },
        { pitch, kParameter_PitchDepth, "-150", -100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setNormalised (c.id, 0.3f);
        HostRecorder host (parameter (c.id));

        // Clamped input still counts as accepted; false is kept for text that can't be read at
        // all.
        EXPECT_TRUE (c.slider.applyValueText (c.typed));
        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-3f);
        EXPECT_EQ (c.slider.getValueText(), parameter (c.id).getCurrentValueAsText());
        expectChangesInsideGestures (host);
    }
}

TEST_F (SliderEditingTest, NonsenseLeavesTheValueAlone)
{
    // Each of these has to fail as a whole instead of being read up to the first bad character: "5
    // Hz Hz" must not pass as 5. "1e40" is a well-formed number but exceeds the largest float,
    // about 3.4e38, and "inf" and "nan" have no place in the range.
    const char* nonsense[] = { "", "   ", "abc", "Hz", "%", ".", "-", "+", "5 e", "5 Hz Hz", "--5", "inf", "nan", "1e40",
                               "0x", "fast", "5 dB" };

    const struct
    {
        Quillfern_SliderBase& slider;
        juce::String id;
        // Kept per slider because the same unit is right for one and wrong for the other: percent
        // suits the depth but not the speed.
        const char* wrongUnit;
    } sliders[] = { { speed, kParameter_Speed, "2.5 %" }, { pitch, kParameter_PitchDepth, "50 Hz" } };

    for (const auto& s : sliders)
    {
        std::vector<const char*> typedTexts (std::begin (nonsense), std::end (nonsense));
        typedTexts.push_back (s.wrongUnit);

        for (const auto* typed : typedTexts)
        {
            SCOPED_TRACE (juce::String (typed) + " into " + s.id);
            setNormalised (s.id, 0.3f);
            const auto textBefore = s.slider.getValueText();
            HostRecorder host (parameter (s.id));

            EXPECT_FALSE (s.slider.applyValueText (typed));
            // Compared exactly, since rejected text must not write the value at all, not even a
            // rounded copy of it.
            EXPECT_EQ (normalised (s.id), 0.3f);
            EXPECT_EQ (s.slider.getValueText(), textBefore);
            EXPECT_EQ (host.changes, 0);
        }
    }
}

// The editor over the value text: Return and a lost focus apply what was typed, Escape
// drops it, nonsense leaves the value; each time the editor closes.
TEST_F (SliderEditingTest, ValueEditorAppliesOrCancelsAndCloses)
{
    // The rows start from 1 Hz, so an expected 1.0 means that nothing was applied: once because of
    // Escape, once because "lots" isn't a number.
    const struct
    {
        const char* typed;
        int closingKey; // 0: the editor loses the focus instead
        float expectedHz;
    } cases[] = {
        { "3 Hz", juce::KeyPress::returnKey, 3.0f },
        { "3 Hz", juce::KeyPress::escapeKey, 1.0f },
        { "7", 0, 7.0f },
        { "lots", juce::KeyPress::returnKey, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Converted from 1 Hz, so the field has a known text, "1.00 Hz", to start from.
        parameter (kParameter_Speed).setValueNotifyingHost (parameter (kParameter_Speed).convertTo0to1 (1.0f));

        EXPECT_TRUE (speed.keyPressed (key (juce::KeyPress::returnKey)));
        ASSERT_TRUE (speed.isValueEditorShowing());
        // The reference is used after the editor has closed, so the slider has to hide and keep
        // its editor, not destroy it.
        auto& editor = speed.getValueEditor();
        EXPECT_TRUE (editor.isVisible());
        EXPECT_EQ (editor.getText(), "1.00 Hz") << "starts from the shown text";
        EXPECT_EQ (editor.getHighlightedText(), "1.00 Hz") << "selected, so typing replaces it";

        // Over the value text: the right half of the text line, inside the slider's 3-pixel insets.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (105, 0, 102, 18));

        // The false argument suppresses the change notification, so closing the editor is what
        // applies the text.
        editor.setText (c.typed, false);

        // The editor reports Return and Escape through the message loop.
        if (c.closingKey != 0)
            editor.keyPressed (key (c.closingKey));
        else
            editor.focusLost (juce::Component::focusChangedByMouseClick);

        quillfern::test::pumpMessages (5);

        EXPECT_FALSE (speed.isValueEditorShowing());
        EXPECT_FALSE (editor.isVisible());
        EXPECT_NEAR (plain (kParameter_Speed), c.expectedHz, 1.0e-3f);

        // Hiding the editor takes its focus away; that must not apply the text twice.
        editor.focusLost (juce::Component::focusChangedDirectly);
        // The Escape row shows the danger best: applying "3 Hz" at this late point would turn the
        // kept 1 Hz into 3 Hz.
        quillfern::test::pumpMessages (5);
        EXPECT_NEAR (plain (kParameter_Speed), c.expectedHz, 1.0e-3f);
    }

    // The depth slider's editor sits over its own value text.
    pitch.showValueEditor();
    // Half of the 120-pixel width puts the left edge at 60, and the 3-pixel inset on the right
    // leaves 60 - 3 = 57.
    EXPECT_EQ (pitch.getValueEditor().getBounds(), juce::Rectangle<int> (60, 2, 57, 19));
}

// Right-click does not set the value; it offers the menu, whose items act. Ctrl-click
// opens the editor. Neither press moves the value, with the drag and release that follow.
TEST_F (SliderEditingTest, RightClickOffersTheMenuAndCtrlClickTypesAValue)
{
    const auto speedDefault = parameter (kParameter_Speed).getDefaultValue();

    // Start is 0.9 in each row, so 0.9 as the expected value means untouched. The editor may open
    // only through its menu item or a Ctrl-click.
    const struct
    {
        Slider& slider;
        juce::ModifierKeys mods;
        int pick;
        float expected;
        bool editorOpens;
        const char* what;
    } cases[] = {
        { speed, rightButton(), 0, 0.9f, false, "right-click, menu dismissed" },
        { speed, rightButton(), Quillfern_SliderBase::resetItem, speedDefault, false, "reset from the menu" },
        { speed, rightButton(), Quillfern_SliderBase::enterValueItem, 0.9f, true, "enter value from the menu" },
        { speed, ctrl(), 0, 0.9f, true, "ctrl-click" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setNormalised (kParameter_Speed, 0.9f);
        // The rows share one slider, so the answer and the recorded items of the row before have
        // to be replaced before the press.
        c.slider.pick = c.pick;
        c.slider.offered.clear();
        HostRecorder host (parameter (kParameter_Speed));

        c.slider.mouseDown (mouseAt (c.slider, 20.0f, c.mods));
        // The drag matters: the menu has already been answered inside mouseDown, and a slider that
        // then treated the movement as an ordinary drag would follow the pointer to x 60 and lose
        // the 0.9 or the reset value.
        c.slider.mouseDrag (mouseAt (c.slider, 60.0f, c.mods));
        c.slider.mouseUp (mouseAt (c.slider, 60.0f, c.mods));

        EXPECT_NEAR (normalised (kParameter_Speed), c.expected, 1.0e-5f);
        EXPECT_EQ (c.slider.isValueEditorShowing(), c.editorOpens);
        expectChangesInsideGestures (host);

        if (c.mods.isPopupMenu())
            EXPECT_EQ (c.slider.offered.joinIntoString ("|"), juce::String::fromUTF8 ("Enter value\xe2\x80\xa6|Reset to default"));
        else
            EXPECT_TRUE (c.slider.offered.isEmpty());

        // Closes an editor the row may have opened, so the next row starts without one.
        speed.getValueEditor().keyPressed (key (juce::KeyPress::escapeKey));
        quillfern::test::pumpMessages (5);

        // The next plain press sets the value as before.
        click (c.slider, 18.0f);
        // x 18 is the centre of the mark at the lowest value, so an ordinary press there gives 0.
        // If the slider were still ignoring input after the special press, the value would not get
        // there.
        EXPECT_NEAR (normalised (kParameter_Speed), 0.0f, 1.0e-5f);
    }

    // The depth slider's menu resets to its centre, like its double click.
    setNormalised (kParameter_LevelDepth, 0.1f);
    level.pick = Quillfern_SliderBase::resetItem;
    click (level, 100.0f, rightButton());
    // The parameter's default is +100 %, so 0.5 can only come from the slider's own reset to the
    // centre.
    EXPECT_EQ (normalised (kParameter_LevelDepth), 0.5f);
}

TEST_F (SliderEditingTest, AccessibilityHandlerNamesTheSliderAndReadsItsValueText)
{
    const struct
    {
        Quillfern_SliderBase& slider;
        juce::String id;
        const char* title; // the drawn name unless a title is set
    } cases[] = {
        { speed, kParameter_Speed, "Speed" },
        { pitch, kParameter_PitchDepth, "Untitled" },
    };

    for (const auto& c : cases)
    {
        // The handler is made before the value changes below, so the checks also show that it
        // reads the live value and not a copy from its creation.
        SCOPED_TRACE (c.title);
        // JUCE hands the handler out only to a component in a window; this is what it gets.
        const auto handler = c.slider.createAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), c.title);

        auto* valueInterface = handler->getValueInterface();
        ASSERT_NE (valueInterface, nullptr);
        EXPECT_FALSE (valueInterface->isReadOnly());

        setNormalised (c.id, 0.75f);
        EXPECT_EQ (valueInterface->getCurrentValueAsString(), parameter (c.id).getCurrentValueAsText());
        // The numeric side of the interface works in the normalised 0..1 range, while the string
        // side uses the parameter's text with its unit.
        EXPECT_NEAR (valueInterface->getCurrentValue(), 0.75, 1.0e-6);

        // An assistive technology sets it as a user would, by value or by text.
        valueInterface->setValue (0.25);
        EXPECT_NEAR (normalised (c.id), 0.25f, 1.0e-6f);
        valueInterface->setValueAsString ("nonsense");
        // Unreadable text is refused here as in the value editor, leaving the 0.25 set just
        // before.
        EXPECT_NEAR (normalised (c.id), 0.25f, 1.0e-6f);
    }

    // Held in a variable because the handler owns its value interface; the interface pointer is
    // good only as long as the handler lives.
    const auto speedHandler = speed.createAccessibilityHandler();
    speedHandler->getValueInterface()->setValueAsString ("5 Hz");
    EXPECT_NEAR (plain (kParameter_Speed), 5.0f, 1.0e-3f);
    EXPECT_EQ (speedHandler->getValueInterface()->getCurrentValueAsString(), "5.00 Hz");

    pitch.setTitle ("Pitch depth");
    EXPECT_EQ (pitch.createAccessibilityHandler()->getTitle(), "Pitch depth");
}

// "Enter value…" closes the menu's window, whose focus the window manager then hands to a window
// of its choosing, in a host sometimes just after the field took it: the slider's window asks
// for the focus back, and the keys reach the field.
TEST_F (SliderEditingTest, TheValueFieldTakesTheFocusBackAfterTheMenuCloses)
{
    HostWindow window (speed);
    auto& peer = window.peer();
    // The window gets the focus first, since JUCE won't move the keyboard focus into a window
    // whose peer lacks it.
    peer.focusIn();
    speed.grabKeyboardFocus();
    parameter (kParameter_Speed).setValueNotifyingHost (parameter (kParameter_Speed).convertTo0to1 (1.0f));

    peer.focusOut(); // the menu's window takes the focus
    // Set before the press because the menu is answered inside mouseDown, which opens the field
    // while the window is out of focus.
    speed.pick = Quillfern_SliderBase::enterValueItem;
    speed.mouseDown (mouseAt (speed, 50.0f, rightButton()));
    ASSERT_TRUE (speed.isValueEditorShowing());
    peer.focusMovesUnnoticed();

    // Waits for the slider's own request to make the peer focused again; the test calls focusIn()
    // only after that, so it can't hide a missing request.
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return peer.isFocused(); }, 1000)) << "the window never asked for the focus back";
    peer.focusIn();

    auto& field = speed.getValueEditor();
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    // The selection has to survive the trip of the focus, otherwise the 4 typed next would be
    // inserted into "1.00 Hz" instead of replacing it.
    EXPECT_EQ (field.getHighlightedText(), "1.00 Hz");
    // Goes through the peer and not straight to the field, so it arrives only if the keyboard
    // focus is really there. The third argument is the character to insert.
    peer.handleKeyPress (juce::KeyPress ('4', {}, '4'));
    peer.handleKeyPress (key (juce::KeyPress::returnKey));
    quillfern::test::pumpMessages (5);
    EXPECT_FALSE (speed.isValueEditorShowing());
    EXPECT_NEAR (plain (kParameter_Speed), 4.0f, 1.0e-3f);
    // False means that a focused child doesn't count: the slider itself has to hold the focus
    // again, so the arrow keys work straight after typing.
    EXPECT_TRUE (speed.hasKeyboardFocus (false));
}

TEST_F (SliderEditingTest, FocusedSliderIsOutlinedInItsOwnColour)
{
    // The casts give both pointers the same base type, which the braced list needs.
    for (auto* slider : { static_cast<Quillfern_SliderBase*> (&speed), static_cast<Quillfern_SliderBase*> (&pitch) })
    {
        slider->setColour (controlColourId, Colours::yellow);
        const auto edge = juce::Point<int> (0, slider->getHeight() - 5); // left edge, below the track and clear of the text

        // Taken before the slider is focused; without this check, something else drawn at the edge
        // could pass for the outline.
        EXPECT_EQ (renderImage (*slider).getPixelAt (edge.x, edge.y).getAlpha(), 0);

        // Declared inside the loop so that each window is gone before the next slider takes the
        // focus.
        quillfern::test::HostWindow window (*slider);
        window.peer().focusIn();
        slider->grabKeyboardFocus();
        ASSERT_TRUE (slider->hasKeyboardFocus (false));
        const auto marked = renderImage (*slider).getPixelAt (edge.x, edge.y);
        // Alpha and colour are checked apart because a translucent outline would not match the
        // opaque yellow directly.
        EXPECT_GT (marked.getAlpha(), 60);
        EXPECT_TRUE (coloursNear (marked.withAlpha ((juce::uint8) 255), Colours::yellow, 8)) << marked.toDisplayString (true);

        slider->giveAwayKeyboardFocus();
        EXPECT_EQ (renderImage (*slider).getPixelAt (edge.x, edge.y).getAlpha(), 0);
    }
}
