#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/FactoryBank.h"
#include "support/PluginScan.h"
#include "support/XErrorsNotFatal.h"
#include "support/GestureLog.h"
#include "support/MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

// What a host's undo sees of the built VST3: the bundle's editor, open in a window and
// driven by real pointer and key events, reports each user action to JUCE's host as one
// gesture (IComponentHandler beginEdit ... endEdit) per parameter it changes.
namespace
{
// The pointer and the keyboard, as a user works them; the editor runs on this thread's
// message loop, so every step lets it take in the events before the next.
struct User
{
    User() : display (XOpenDisplay (nullptr)) {}
    ~User()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void moveTo (juce::Point<int> at) const
    {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        settle();
    }

    void button (unsigned int which, bool down) const
    {
        XTestFakeButtonEvent (display, which, down ? True : False, CurrentTime);
        settle();
    }

    void click (juce::Point<int> at) const
    {
        moveTo (at);
        button (1, true);
        button (1, false);
    }

    void drag (std::initializer_list<juce::Point<int>> path) const
    {
        moveTo (*path.begin());
        button (1, true);

        for (auto at = path.begin() + 1; at != path.end(); ++at)
            moveTo (*at);

        button (1, false);
    }

    // X reports one notch of the wheel as a press and release of button 4.
    void wheelUp (juce::Point<int> at) const
    {
        moveTo (at);
        button (4, true);
        button (4, false);
    }

    void press (KeySym key) const
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        settle();
    }

    void settle() const
    {
        XFlush (display);
        quillfern::test::pumpMessages (40);
    }

    Display* display;
};

// The host's side: per hosted parameter, gesture begins and ends and value changes.
class HostSide : public quillfern::test::GestureLog,
                 private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostSide (juce::AudioProcessor& p) : parameters (p.getParameters())
    {
        clear();

        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~HostSide() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void clear()
    {
        GestureLog::clear ((size_t) parameters.size());
        before.clear();

        for (auto* parameter : parameters)
            before.push_back (parameter->getValue());

        last = before;
    }

    // A line for the log: which parameters moved, with their begins/ends/changes.
    juce::String describe() const
    {
        juce::String text;

        for (size_t i = 0; i < begins.size(); ++i)
            if (begins[i] + ends[i] + changes[i] > 0)
                text << parameters[(int) i]->getName (32) << " " << begins[i] << "/" << ends[i] << "/" << changes[i] << "; ";

        return text;
    }

    // Every parameter whose value moved saw exactly one gesture, every other none, and no
    // value reached the host outside one. Returns how many parameters moved.
    int expectOneGesturePerChangedParameter() const
    {
        int moved = 0;

        for (size_t i = 0; i < begins.size(); ++i)
        {
            SCOPED_TRACE (parameters[(int) i]->getName (32).toStdString());
            const auto changed = parameters[(int) i]->getValue() != before[i];
            moved += changed ? 1 : 0;
            EXPECT_EQ (begins[i], changed ? 1 : 0);
            EXPECT_EQ (ends[i], changed ? 1 : 0);
        }

        EXPECT_EQ (changesOutsideGesture, 0);
        EXPECT_EQ (nestedBegins, 0);
        EXPECT_EQ (endsWithoutBegin, 0);
        return moved;
    }

private:
    // A host that re-reads every value (after the plug-in reports a new program) notifies
    // each parameter again with the value it has: that is no edit and no change here.
    void parameterValueChanged (int index, float value) override
    {
        if (value == last[(size_t) index])
            return;

        last[(size_t) index] = value;
        change (index, ! isProgram (index));
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (starting)
            begin (index, ! isProgram (index));
        else
            end (index, ! isProgram (index));
    }

    const juce::Array<juce::AudioProcessorParameter*>& parameters;
    std::vector<float> before, last;

    // The wrapper's program pointer follows a preset load with a gesture of its own once
    // the load is done: the list of the load's own events leaves it out.
    bool isProgram (int index) const { return parameters[index]->getName (32) == "Program"; }
};

class GestureWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (user.display, nullptr) << "no X display; run under xvfb-run";
        ASSERT_GT (juce::Desktop::getInstance().getDisplays().displays.size(), 0);

        // The factory bank installed, so the bar's arrows have a folder to step through.
        const quillfern::FactoryBank bank;

        for (int i = 0; i < bank.size(); ++i)
        {
            const auto file = bank.getInstalledFile (i);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (bank.getData (i).getData(), bank.getData (i).getSize()));
        }

        instance = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), 44100.0, 256);
        ASSERT_NE (instance, nullptr);

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("Orvel v3", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([this] { return editor->isShowing(); }));
        // The embedded window maps and takes the first pointer events only after a while.
        quillfern::test::pumpMessages (1000);
        ASSERT_EQ (editor->getWidth(), 610);
    }

    void TearDown() override
    {
        closeEditor();
        instance.reset();
        quillfern::test::pumpMessages (20);
    }

    void closeEditor()
    {
        if (window != nullptr)
            window->setContentNonOwned (nullptr, false);

        window.reset();
        editor.reset();
        quillfern::test::pumpMessages (50);
    }

    // A point of the editor's layout (at its base size) on the screen.
    juce::Point<int> at (int x, int y) const { return editor->getScreenPosition() + juce::Point<int> (x, y); }

    User user;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F (GestureWindow, EachUserActionReachesTheHostAsOneGesturePerChangedParameter)
{
    HostSide host (*instance);

    // Where the controls sit at scale 1.
    const auto speed = [this] (int x) { return at (360 + x, 76); };
    const auto character = [this] (int x) { return at (360 + x, 116); };
    const auto intensity = at (410, 156);
    const auto pitchDepth = at (510, 196);
    const auto mix = at (280, 452);
    const auto die = at (334, 401);
    const auto nextPreset = at (534, 26);
    const auto previousPreset = at (509, 26);

    const struct
    {
        const char* what;
        std::function<void()> before; // a step whose own gestures are not counted
        std::function<void()> act;
        int minimumMoved;
    } actions[] = {
        { "drag", {}, [&] { user.drag ({ speed (20), speed (60), speed (110), speed (170) }); }, 1 },
        { "click", {}, [&] { user.click (intensity); }, 1 },
        { "drag on Character", {}, [&] { user.drag ({ character (180), character (120), character (40) }); }, 1 },
        { "wheel", {}, [&] { user.wheelUp (pitchDepth); }, 1 },
        { "key", [&] { user.click (mix); }, [&] { user.press (XK_Left); }, 1 },
        { "Delete", [&] { user.click (mix); }, [&] { user.press (XK_Delete); }, 1 },
        { "die", {}, [&] { user.click (die); }, 1 },
        { "next preset", {}, [&] { user.click (nextPreset); }, 3 },
        { "previous preset", {}, [&] { user.click (previousPreset); }, 3 },
    };

    for (const auto& a : actions)
    {
        SCOPED_TRACE (a.what);

        if (a.before)
            a.before();

        quillfern::test::pumpMessages (500); // past the double-click time
        host.clear();
        a.act();
        quillfern::test::pumpMessages (100);

        std::cout << a.what << ": " << host.describe() << std::endl;
        const auto moved = host.expectOneGesturePerChangedParameter();
        EXPECT_GE (moved, a.minimumMoved);
        EXPECT_TRUE (std::is_sorted (host.events.begin(), host.events.end())) << "every begin came before any change and every end after";
    }
}

// The host's own changes are no user edits: nothing of them comes back as a gesture.
TEST_F (GestureWindow, TheHostsProgramChangesAndRestoresSendNoGesture)
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    HostSide host (*instance);

    const struct
    {
        const char* what;
        std::function<void()> act;
    } changes[] = {
        { "program change", [&] { instance->setCurrentProgram (9); } },
        { "state restore", [&] { instance->setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        host.clear();
        c.act();
        quillfern::test::pumpMessages (300);

        std::cout << c.what << ": " << host.describe() << std::endl;
        EXPECT_EQ (host.totalBegins(), 0);
        EXPECT_EQ (host.endsWithoutBegin, 0);
    }
}

// The host closes the editor while the button is still down: the drag's gesture ends then,
// not never.
TEST_F (GestureWindow, ClosingTheEditorDuringADragEndsTheDragsGesture)
{
    HostSide host (*instance);
    const auto start = at (380, 76);

    user.moveTo (start);
    user.button (1, true);
    user.moveTo (start + juce::Point<int> (60, 0));
    user.moveTo (start + juce::Point<int> (120, 0));
    ASSERT_EQ (host.totalBegins(), 1) << host.describe();

    closeEditor();
    user.button (1, false);

    std::cout << "closed during a drag: " << host.describe() << std::endl;
    EXPECT_EQ (host.expectOneGesturePerChangedParameter(), 1);
}
} // namespace
