#include <gtest/gtest.h>

#include "gui/PluginEditor.h"
#include "support/MessageLoop.h"
#include "support/XErrorsNotFatal.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <functional>
#include <vector>

// X's name for the event clashes with JUCE's class.
constexpr int xKeyPressEvent = KeyPress;
#undef KeyPress

namespace
{
// Keys as a user types them, through the X server to whichever window has the focus.
void typeKey (Display* x, KeySym key, std::initializer_list<KeySym> held)
{
    for (auto modifier : held)
        XTestFakeKeyEvent (x, XKeysymToKeycode (x, modifier), True, CurrentTime);

    XTestFakeKeyEvent (x, XKeysymToKeycode (x, key), True, CurrentTime);
    XTestFakeKeyEvent (x, XKeysymToKeycode (x, key), False, CurrentTime);

    for (auto modifier : held)
        XTestFakeKeyEvent (x, XKeysymToKeycode (x, modifier), False, CurrentTime);

    XFlush (x);
}

void clickAt (Display* x, juce::Point<int> at)
{
    XTestFakeMotionEvent (x, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent (x, 1, True, CurrentTime);
    XTestFakeButtonEvent (x, 1, False, CurrentTime);
    XFlush (x);
}

// The key presses sent to the window since the last call.
std::vector<XKeyEvent> keyPressesSentTo (Display* x, Window window)
{
    std::vector<XKeyEvent> presses;
    XSync (x, False);
    XEvent event;

    while (XCheckTypedWindowEvent (x, window, xKeyPressEvent, &event))
        if (event.xkey.send_event)
            presses.push_back (event.xkey);

    return presses;
}

// The editor embedded in a window the test makes and owns, as a host embeds it: the keys the
// editor does not use arrive at the host's window, the keys it uses stay with the editor.
TEST (HostKeys, keysTheEditorLeavesReachTheHostsWindow)
{
    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr) << "no X display; run under xvfb-run";
    const auto host = XCreateSimpleWindow (x, DefaultRootWindow (x), 40, 40, 610, 476, 0, 0, 0);
    XSelectInput (x, host, StructureNotifyMask);
    XMapWindow (x, host);
    XFlush (x);

    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0, (void*) host);
    editor->setVisible (true);
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return editor->isShowing(); }));
    quillfern::test::pumpMessages (200);

    auto* speed = processor.getParameters()[0];
    ASSERT_EQ (speed->getName (64), "Speed");

    // A click on the middle of the Speed slider gives it the keys. Where the host's window is
    // on the screen is the X server's to say: an embedded editor's own idea of it may lag. On a
    // loaded machine the first click may come before the window takes clicks: then once more.
    const auto clickTheSpeedSlider = [&] {
        int hostX = 0, hostY = 0;
        Window child;
        XTranslateCoordinates (x, host, DefaultRootWindow (x), 0, 0, &hostX, &hostY, &child);
        clickAt (x, juce::Point<int> (hostX, hostY) + editor->getPosition() + juce::Point<int> (360 + 105, 56 + 20));
        return quillfern::test::pumpMessagesUntil ([&] { return std::abs (speed->getValue() - 0.5f) < 1.0e-4f; });
    };

    bool clicked = false;

    for (int attempt = 0; attempt < 5 && ! clicked; ++attempt)
        clicked = clickTheSpeedSlider();

    ASSERT_TRUE (clicked);
    keyPressesSentTo (x, host);

    const struct
    {
        const char* what;
        KeySym key;
        std::initializer_list<KeySym> held;
        unsigned int state; // of the event the host gets; ~0u: the host gets none
    } keys[] = {
        { "Ctrl+S", XK_s, { XK_Control_L }, ControlMask },
        { "Ctrl+Shift+S", XK_s, { XK_Control_L, XK_Shift_L }, ControlMask | ShiftMask },
        { "Alt+Right", XK_Right, { XK_Alt_L }, Mod1Mask },
        { "F5", XK_F5, {}, 0 },
        { "the space bar", XK_space, {}, 0 },
        { "a letter", XK_l, {}, 0 },
        { "Escape", XK_Escape, {}, 0 },
        { "Right, which moves the slider", XK_Right, {}, ~0u },
        { "Delete, which resets it", XK_Delete, {}, ~0u },
        { "Tab, which moves the focus on", XK_Tab, {}, ~0u },
        { "Ctrl+S, once the focus has moved", XK_s, { XK_Control_L }, ControlMask },
    };

    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.what);
        const auto speedBefore = speed->getValue();
        typeKey (x, k.key, k.held);
        quillfern::test::pumpMessages (150);
        auto sent = keyPressesSentTo (x, host);

        if (k.state == ~0u)
        {
            EXPECT_TRUE (sent.empty()) << "a key the editor uses reached the host";
            continue;
        }

        // A loaded machine may pass the key on after the first look.
        for (int wait = 0; wait < 20 && sent.empty(); ++wait)
        {
            quillfern::test::pumpMessages (50);
            sent = keyPressesSentTo (x, host);
        }

        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].keycode, XKeysymToKeycode (x, k.key));
        EXPECT_EQ (sent[0].state & (ControlMask | ShiftMask | Mod1Mask), k.state);
        EXPECT_EQ (speed->getValue(), speedBefore) << "the editor acted on the host's key as well";
    }

    EXPECT_NEAR (speed->getValue(), speed->getDefaultValue(), 1.0e-6f) << "Right and Delete reached the slider";

    editor->removeFromDesktop();
    editor.reset();
    quillfern::test::pumpMessages (50);
    XDestroyWindow (x, host);
    XCloseDisplay (x);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (64) == name)
            return p;

    return nullptr;
}

bool reaches (juce::AudioProcessorParameter& parameter, float expected)
{
    return quillfern::test::pumpMessagesUntil ([&] { return std::abs (parameter.getValue() - expected) < 1.0e-4f; });
}

// A click on a scale corner of the editor, whose top left is at origin on the screen; true once
// the editor has taken its new size.
bool clickScaleCorner (Display* x, juce::AudioProcessorEditor& editor, juce::Point<int> origin, bool larger)
{
    const auto widthBefore = editor.getWidth();
    clickAt (x, origin + (larger ? juce::Point<int> (editor.getWidth() - 6, editor.getHeight() - 6) : juce::Point<int> (6, 6)));
    const auto resized = quillfern::test::pumpMessagesUntil ([&] { return editor.getWidth() != widthBefore; });
    quillfern::test::pumpMessages (150); // the window system's answers to the resize and the map
    return resized;
}

// A click gives Speed the keys; after a step of the scale they still reach it, and Tab still
// moves them on, as a corner takes no keys. hostTakesTheFocus, if any, takes the focus to the
// host's own window before the second step, as a host does between clicks: the click on the
// corner brings the keys back to the control that had them, as a click anywhere in the window does.
void keysStayWithTheFocusedControlAcrossScaleSteps (Display* x, juce::AudioProcessorEditor& editor, const std::function<juce::Point<int>()>& editorOrigin,
                                                    const std::function<void()>& hostTakesTheFocus)
{
    auto& processor = *editor.getAudioProcessor();
    auto* speed = parameterNamed (processor, "Speed");
    auto* character = parameterNamed (processor, "Character");
    ASSERT_NE (speed, nullptr);
    ASSERT_NE (character, nullptr);
    ASSERT_EQ (editor.getWidth(), 610);

    // The middle of the Speed slider is its middle value. On a loaded machine the first click
    // may come before the window takes clicks: then once more.
    bool clicked = false;

    for (int attempt = 0; attempt < 5 && ! clicked; ++attempt)
    {
        clickAt (x, editorOrigin() + juce::Point<int> (360 + 105, 56 + 20));
        clicked = reaches (*speed, 0.5f);
    }

    ASSERT_TRUE (clicked);
    quillfern::test::pumpMessages (100);
    typeKey (x, XK_Right, {});
    ASSERT_TRUE (reaches (*speed, 0.51f)) << speed->getValue();

    ASSERT_TRUE (clickScaleCorner (x, editor, editorOrigin(), true));
    EXPECT_EQ (editor.getWidth(), 732);
    typeKey (x, XK_Right, {});
    EXPECT_TRUE (reaches (*speed, 0.52f)) << "Right after the larger step: " << speed->getValue();

    typeKey (x, XK_Tab, {});
    quillfern::test::pumpMessages (100);
    typeKey (x, XK_Right, {});
    EXPECT_TRUE (reaches (*character, 0.51f)) << "Tab and Right after the larger step: " << character->getValue();

    if (hostTakesTheFocus)
        hostTakesTheFocus();

    ASSERT_TRUE (clickScaleCorner (x, editor, editorOrigin(), false));
    EXPECT_EQ (editor.getWidth(), 610);
    typeKey (x, XK_Right, {});
    EXPECT_TRUE (reaches (*character, 0.52f)) << "Right after the smaller step: " << character->getValue();
}

// The editor embedded in a host's window, which is large enough for any scale.
TEST (HostKeys, keysStayWithTheFocusedControlAcrossScaleStepsInAHostsWindow)
{
    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr) << "no X display; run under xvfb-run";
    const auto host = XCreateSimpleWindow (x, DefaultRootWindow (x), 40, 40, 1300, 1000, 0, 0, 0);
    XMapWindow (x, host);
    XFlush (x);

    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0, (void*) host);
    editor->setVisible (true);
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return editor->isShowing(); }));
    quillfern::test::pumpMessages (200);

    const auto editorOrigin = [&] {
        int hostX = 0, hostY = 0;
        Window child;
        XTranslateCoordinates (x, host, DefaultRootWindow (x), 0, 0, &hostX, &hostY, &child);
        return juce::Point<int> (hostX, hostY) + editor->getPosition();
    };

    const auto hostTakesTheFocus = [&] {
        XSetInputFocus (x, host, RevertToParent, CurrentTime);
        XFlush (x);
        quillfern::test::pumpMessages (100);
    };

    keysStayWithTheFocusedControlAcrossScaleSteps (x, *editor, editorOrigin, hostTakesTheFocus);

    editor->removeFromDesktop();
    editor.reset();
    quillfern::test::pumpMessages (50);
    XDestroyWindow (x, host);
    XCloseDisplay (x);
}

// The editor in a window of JUCE's own, as the standalone holds it, not yet shown.
struct JuceWindowAroundEditor
{
    JuceWindowAroundEditor()
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
    }

    ~JuceWindowAroundEditor() { window.setContentNonOwned (nullptr, false); }

    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    juce::DocumentWindow window { "Orvel v3", juce::Colours::black, 0, true };
};

// In a window of JUCE's own, as the standalone's, which follows the editor's size.
TEST (HostKeys, keysStayWithTheFocusedControlAcrossScaleStepsInAJuceWindow)
{
    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr);
    JuceWindowAroundEditor around;
    around.window.setVisible (true);
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return around.editor->isShowing(); }));
    quillfern::test::pumpMessages (200);

    keysStayWithTheFocusedControlAcrossScaleSteps (x, *around.editor, [&] { return around.editor->getScreenPosition(); }, {});
    XCloseDisplay (x);
}

struct KeyRecorder : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key);
        return true;
    }

    juce::Array<juce::KeyPress> keys;
};

// In a window of JUCE's own, as the standalone's, the keys the editor leaves go to that window.
TEST (HostKeys, keysTheEditorLeavesReachAJuceWindowAroundIt)
{
    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr);
    JuceWindowAroundEditor around;
    auto& window = around.window;
    auto& editor = around.editor;
    KeyRecorder recorder;
    window.addKeyListener (&recorder);
    window.setVisible (true);
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return editor->isShowing(); }));
    quillfern::test::pumpMessages (200);

    clickAt (x, editor->getScreenPosition() + juce::Point<int> (360 + 105, 56 + 20));
    quillfern::test::pumpMessages (150);
    typeKey (x, XK_s, { XK_Control_L });
    typeKey (x, XK_Right, {});
    typeKey (x, XK_space, {});
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return recorder.keys.size() >= 2; }));
    quillfern::test::pumpMessages (100);

    ASSERT_EQ (recorder.keys.size(), 2) << "Right belongs to the slider";
    EXPECT_TRUE (recorder.keys[0].getModifiers().isCtrlDown());
    EXPECT_TRUE (recorder.keys[0].isKeyCode ('S') || recorder.keys[0].isKeyCode ('s'));
    EXPECT_EQ (recorder.keys[1].getKeyCode(), juce::KeyPress::spaceKey);

    window.removeKeyListener (&recorder);
    XCloseDisplay (x);
}
} // namespace
