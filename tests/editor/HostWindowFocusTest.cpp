#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "processor/ParameterIds.h"
#include "support/HostWindow.h"

// The editor inside a host's window (Ardour, jalv), where the window system's focus and the
// plug-in's idea of it do not move together: a control's grab can reach the window system
// before the window has been told it has the focus, and the host takes the focus back to its
// own window between clicks. JUCE then hands the focus back, on the window's focus-in, to the
// control that had it when the window last lost it.
namespace
{
using namespace quillfern;
using quillfern::test::HostWindow;

// The outline a control draws while it has the focus runs down its left edge.
bool showsFocusMark (juce::Component& control)
{
    const auto image = control.createComponentSnapshot (control.getLocalBounds());

    for (int y = 4; y < image.getHeight() - 4; ++y)
        if (image.getPixelAt (0, y).getAlpha() == 0)
            return false;

    return true;
}

class HostWindowFocus : public testing::Test
{
protected:
    void SetUp() override
    {
        // A preset step that fails would say so in an alert window, which needs a display.
        host.processor.presetManager.presentAlert = [] (const juce::MessageBoxOptions&) {};
        host.open();
        window = std::make_unique<HostWindow> (*host.shell);
        ASSERT_TRUE (host.content().isShowing());
    }

    void TearDown() override
    {
        window.reset();
        host.shell.reset();
    }

    auto& peer() { return window->peer(); }

    // As in Ardour: the host has taken the focus back since the last click; the click's grab
    // moves the focus; the window hears of it afterwards. The click lands at four fifths of the
    // control's width, which sets no default value.
    void clickInHost (juce::Component& control, juce::Point<float> relative = { 0.8f, 0.5f })
    {
        const juce::Point<float> at (relative.x * (float) control.getWidth(), relative.y * (float) control.getHeight());
        peer().focusOut();
        quillfern::test::pumpMessages (10); // a text field hears of its focus loss by a message
        peer().click (peer().globalToLocal (control.localPointToGlobal (at)));
        peer().focusIn();
        quillfern::test::pumpMessages (10);
    }

    // The value field answers Return and Escape through a message of its own.
    void press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        peer().handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
        quillfern::test::pumpMessages (10);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress (0, {}, c));
    }

    float value (const juce::String& id) { return host.processor.valueTreeState.getParameter (id)->getValue(); }
    float defaultOf (const juce::String& id) { return host.processor.valueTreeState.getParameter (id)->getDefaultValue(); }

    std::vector<juce::Component*> controlsShowingTheFocus()
    {
        std::vector<juce::Component*> marked;
        auto& e = host.content();

        for (auto* c : e.createKeyboardFocusTraverser()->getAllComponents (&e))
            if (showsFocusMark (*c))
                marked.push_back (c);

        return marked;
    }

    quillfern::test::EditorHost host;
    std::unique_ptr<HostWindow> window;
};

// Each click moves the keys and the one outline to the clicked control, whether the host lets
// the grab through at once or gives the window the focus only afterwards (once a control in the
// window has had the focus: with none, nothing in the window takes it on a focus-in).
TEST_F (HostWindowFocus, KeysGoToTheClickedControlAndOnlyItShowsTheFocus)
{
    for (const auto grantsGrabs : { true, false })
    {
        SCOPED_TRACE (grantsGrabs ? "grab granted" : "grab refused");
        window.reset();
        host.shell.reset();
        host.open();
        window = std::make_unique<HostWindow> (*host.shell);
        auto& e = host.content();
        clickInHost (e.outputSlider);
        peer().grantsGrabs = grantsGrabs;

        const struct
        {
            juce::Component& control;
            int key;
            const juce::String& changed;
            float expected;
        } steps[] = {
            { e.speedSlider, juce::KeyPress::endKey, kParameter_Speed, 1.0f },
            { e.characterSlider, juce::KeyPress::homeKey, kParameter_Character, 0.0f },
            { e.pitchDepthSlider, juce::KeyPress::deleteKey, kParameter_PitchDepth, defaultOf (kParameter_PitchDepth) },
            { e.flangerDepthSlider, juce::KeyPress::endKey, kParameter_FlangerDepth, 1.0f },
            { e.panSourceSelector, juce::KeyPress::homeKey, kParameter_PanSource, 0.0f },
            { e.intensitySlider, juce::KeyPress::homeKey, kParameter_Intensity, 0.0f },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.control.getTitle().toStdString());
            const auto speedBefore = value (kParameter_Speed);
            clickInHost (step.control);

            EXPECT_TRUE (step.control.hasKeyboardFocus (false));
            EXPECT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &step.control });

            press (step.key);
            EXPECT_NEAR (value (step.changed), step.expected, 1.0e-4f);

            if (&step.control != &e.speedSlider)
            {
                EXPECT_EQ (value (kParameter_Speed), speedBefore) << "the key went to Speed";
            }
        }
    }
}

// A click on what takes no keys (the path, a link, the title) leaves them where they were, as
// in the standalone: after the host took the focus back, JUCE would otherwise hand it to the
// first control in the window.
TEST_F (HostWindowFocus, AClickBesideTheControlsLeavesTheKeysWhereTheyWere)
{
    auto& e = host.content();
    clickInHost (e.pitchDepthSlider);

    const struct
    {
        juce::Component& component;
        juce::Point<float> at;
        const char* what;
    } clicks[] = {
        { e.canvas, { 0.5f, 0.5f }, "the path" },
        { e.filterConnector, { 0.5f, 0.5f }, "a link" },
        { e.titleLabel, { 0.2f, 0.5f }, "the title" },
        { e, { 0.02f, 0.5f }, "the background left of the path" },
    };

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.what);
        clickInHost (click.component, click.at);
        EXPECT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &e.pitchDepthSlider });
    }

    press (juce::KeyPress::deleteKey);
    EXPECT_EQ (value (kParameter_PitchDepth), defaultOf (kParameter_PitchDepth));
}

// The ▶ arrow took the focus by Tab; a click on Pitch then takes it away for good, so Return
// types into Pitch instead of pressing the arrow and loading the next preset.
TEST_F (HostWindowFocus, ReturnPressesTheArrowOnlyWhileItShowsTheFocus)
{
    struct PressCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++presses; }
        int presses = 0;
    } counter;

    auto& e = host.content();
    auto& next = e.presetController.nextButton;
    next.addListener (&counter);

    clickInHost (e.speedSlider);
    for (int i = 0; i < 3; ++i)
        press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);

    ASSERT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &next });

    clickInHost (e.pitchDepthSlider);
    EXPECT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &e.pitchDepthSlider });

    press (juce::KeyPress::returnKey);
    EXPECT_EQ (counter.presses, 0);
    EXPECT_TRUE (e.pitchDepthSlider.isValueEditorShowing());

    // Where the arrow visibly holds the focus, Return presses it: back from Pitch over its
    // source, Intensity, Character, Speed, save and load.
    press (juce::KeyPress::escapeKey);
    for (int i = 0; i < 7; ++i)
        press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);

    ASSERT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &next });
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (counter.presses, 1);
    next.removeListener (&counter);
}

// "Enter value…" chosen from the menu, whose own window had the focus meanwhile: the field takes
// the keys at once with its text selected; Return applies, Escape and a click elsewhere close it.
TEST_F (HostWindowFocus, TheValueFieldTakesTheKeysAtOnce)
{
    auto& e = host.content();
    auto& slider = e.pitchDepthSlider;
    auto& field = slider.getValueEditor();

    const auto openFromTheMenu = [&] {
        clickInHost (slider);
        peer().focusOut(); // the menu's window takes the focus
        slider.showValueEditor();
        peer().focusIn(); // and gives it back as it closes
        ASSERT_TRUE (slider.isValueEditorShowing());
        EXPECT_TRUE (field.hasKeyboardFocus (false));
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getText().length()));
        EXPECT_FALSE (showsFocusMark (slider));
    };

    openFromTheMenu();
    type ("50");
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (slider.isValueEditorShowing());
    EXPECT_NEAR (value (kParameter_PitchDepth), 0.75f, 1.0e-4f);
    EXPECT_TRUE (slider.hasKeyboardFocus (false));

    openFromTheMenu();
    const auto before = value (kParameter_PitchDepth);
    type ("-20");
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (slider.isValueEditorShowing());
    EXPECT_EQ (value (kParameter_PitchDepth), before);
    EXPECT_TRUE (slider.hasKeyboardFocus (false));

    // A click elsewhere applies what was typed, closes the field and leaves the keys with the
    // control clicked.
    openFromTheMenu();
    type ("-50");
    clickInHost (e.mixSlider);
    EXPECT_FALSE (slider.isValueEditorShowing());
    EXPECT_NEAR (value (kParameter_PitchDepth), 0.25f, 1.0e-4f);
    EXPECT_EQ (controlsShowingTheFocus(), std::vector<juce::Component*> { &e.mixSlider });
    press (juce::KeyPress::homeKey);
    EXPECT_NEAR (value (kParameter_Mix), 0.0f, 1.0e-4f);
}
} // namespace
