#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/PluginScan.h"
#include "support/XErrorsNotFatal.h"
#include "support/MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// A connection of the test's own to the display, for what a user does: look and click.
struct Screen
{
    Screen() : display (XOpenDisplay (nullptr)) {}
    ~Screen()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    juce::Image grab (juce::Rectangle<int> area) const
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

        if (x == nullptr)
            return {};

        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
                image.setPixelAt (px, py, juce::Colour ((juce::uint32) (XGetPixel (x, px, py) | 0xff000000u)));

        XDestroyImage (x);
        return image;
    }

    void click (juce::Point<int> at) const
    {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    void press (KeySym key) const
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
    }

    Display* display;
};

// A window nothing has drawn into yet shows only the black the window was made with.
bool isUniformlyBlack (const juce::Image& image)
{
    if (! image.isValid())
        return true;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0xff000000u)
                return false;

    return true;
}

// Audio from a thread of its own, as a host's audio callback would run it.
struct AudioThread
{
    explicit AudioThread (juce::AudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (44100.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.0627)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (buffer, midi);
            ++blocks;

            for (int channel = 0; channel < 2; ++channel)
                finite = finite && std::isfinite (buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (screen.display, nullptr) << "no X display; run under xvfb-run";

        // Like a DAW, the host brings up its windowing before loading the plug-in.
        ASSERT_GT (juce::Desktop::getInstance().getDisplays().displays.size(), 0);

        instance = quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), 44100.0, 256);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        quillfern::test::pumpMessages (20);
    }

    // Opens the editor in a top-level window and waits until the plug-in has drawn into it.
    std::unique_ptr<juce::DocumentWindow> openWindow (juce::AudioProcessorEditor* editor)
    {
        auto window = std::make_unique<juce::DocumentWindow> ("Orvel v3", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (editor, true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        quillfern::test::pumpMessagesUntil ([&] { return editor->isShowing(); });

        // Until the plug-in has really painted, however long that takes (much longer under a
        // sanitiser than any fixed delay would allow), rather than for a set time.
        if (! quillfern::test::pumpMessagesUntil ([&] { return ! isUniformlyBlack (screen.grab (editor->getScreenBounds())); }, 30000))
            ADD_FAILURE() << "the editor never painted its window";

        return window;
    }

    Screen screen;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (EditorWindow, opensScalesAndClosesTwentyTimesWhileAudioRuns)
{
    AudioThread audio (*instance);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto window = openWindow (editor.get());
        const auto widthBefore = editor->getWidth();

        if (round == 0)
        {
            EXPECT_EQ (editor->getWidth(), 610);
            EXPECT_EQ (editor->getHeight(), 476);

            const auto shot = screen.grab (editor->getScreenBounds());
            ASSERT_TRUE (shot.isValid());
            juce::File png (ORVEL_WINDOW_SCREENSHOT);
            png.deleteFile();
            juce::FileOutputStream out (png);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));

            // The plug-in painted its own background into the embedded window, with the
            // title drawn over it at the top left.
            EXPECT_EQ (shot.getPixelAt (590, 120).getARGB(), 0xff2a2a2au);
            EXPECT_EQ (shot.getPixelAt (5, 200).getARGB(), 0xff2a2a2au);
            int titlePixels = 0;

            for (int y = 15; y < 35; ++y)
                for (int x = 15; x < 80; ++x)
                    titlePixels += shot.getPixelAt (x, y).getARGB() != 0xff2a2a2au ? 1 : 0;

            EXPECT_GT (titlePixels, 20);
        }

        // A user's click on a corner: up on even rounds, down on odd ones, rounds 2 to 8.
        if (round >= 2 && round <= 8)
        {
            const auto bounds = editor->getScreenBounds();
            const bool up = round % 2 == 0;
            screen.click (up ? bounds.getBottomRight() - juce::Point<int> (6, 6) : bounds.getTopLeft() + juce::Point<int> (6, 6));
            quillfern::test::pumpMessagesUntil ([&] { return editor->getWidth() != widthBefore; }, 2000);
            // JUCE's host-side XEmbedComponent answers a resize of the embedded window with a
            // callAsync holding a raw pointer to itself; closing before that message runs
            // would let it run on a deleted component. Let it run first.
            quillfern::test::pumpMessages (200);

            // Each window opens at the scale the previous one left behind.
            EXPECT_EQ (widthBefore, up ? 610 : 732);
            EXPECT_EQ (editor->getWidth(), up ? 732 : 610) << "the window follows the plug-in's new size";
            EXPECT_EQ (editor->getHeight(), up ? 571 : 476);
        }

        quillfern::test::pumpMessages (50);
        window->setContentNonOwned (nullptr, false);
        window.reset();
        editor.reset();
        quillfern::test::pumpMessages (20);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    // The last click (up, in round 8) still holds for every window opened since.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    auto window = openWindow (editor.get());
    EXPECT_EQ (editor->getWidth(), 732);
    quillfern::test::pumpMessages (50);
    window->setContentNonOwned (nullptr, false);
    window.reset();
    editor.reset();

    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_TRUE (audio.finite.load());
}
// The keys reach the plug-in through the host's embedding of its window: a click on a slider
// gives it the keyboard focus, and from there the keys and Tab work as in the editor itself.
TEST_F (EditorWindow, keysMoveTheClickedSliderAndTabMovesOn)
{
    const auto parameterNamed = [this] (const juce::String& name) -> juce::AudioProcessorParameter* {
        for (auto* p : instance->getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    };

    auto* speed = parameterNamed ("Speed");
    auto* character = parameterNamed ("Character");
    ASSERT_NE (speed, nullptr);
    ASSERT_NE (character, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    auto window = openWindow (editor.get());
    ASSERT_EQ (editor->getWidth(), 610);

    const auto near = [] (juce::AudioProcessorParameter* p, float expected) {
        return quillfern::test::pumpMessagesUntil ([&] { return std::abs (p->getValue() - expected) < 1.0e-4f; }, 2000);
    };

    // The middle of the Speed slider (360, 56, 210 by 40) is its middle value.
    screen.click (editor->getScreenPosition() + juce::Point<int> (360 + 105, 56 + 20));
    EXPECT_TRUE (near (speed, 0.5f)) << speed->getValue();

    const struct
    {
        KeySym key;
        juce::AudioProcessorParameter* parameter;
        float expected;
        const char* what;
    } keys[] = {
        { XK_Right, speed, 0.51f, "right" },
        { XK_Left, speed, 0.5f, "left" },
        { XK_End, speed, 1.0f, "end" },
        { XK_Delete, speed, speed->getDefaultValue(), "delete" },
        { XK_Tab, character, 0.5f, "tab to character" },
        { XK_Right, character, 0.51f, "right on character" },
        { XK_Home, character, 0.0f, "home on character" },
        { XK_End, character, 1.0f, "end on character" },
    };

    for (const auto& k : keys)
    {
        screen.press (k.key);
        EXPECT_TRUE (near (k.parameter, k.expected)) << k.what << ": " << k.parameter->getValue();
    }

    EXPECT_NEAR (speed->getValue(), speed->getDefaultValue(), 1.0e-4f) << "Tab moved the focus on";

    // A click on another control moves the keys there, also after the window lost the focus
    // to its host in between: Delete resets Pitch depth (set off its default by the click), not
    // the control that had the focus first.
    auto* pitchDepth = parameterNamed ("Pitch Depth");
    ASSERT_NE (pitchDepth, nullptr);
    XSetInputFocus (screen.display, (Window) window->getPeer()->getNativeHandle(), RevertToParent, CurrentTime);
    XFlush (screen.display);
    quillfern::test::pumpMessages (100);
    screen.click (editor->getScreenPosition() + juce::Point<int> (450 + 96, 176 + 20));
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return std::abs (pitchDepth->getValue() - pitchDepth->getDefaultValue()) > 0.1f; }, 2000));
    quillfern::test::pumpMessages (100);
    screen.press (XK_Delete);
    EXPECT_TRUE (near (pitchDepth, pitchDepth->getDefaultValue())) << pitchDepth->getValue();
    EXPECT_NEAR (character->getValue(), 1.0f, 1.0e-4f) << "the key went to Character";

    quillfern::test::pumpMessages (50);
    window->setContentNonOwned (nullptr, false);
    window.reset();
    editor.reset();
}
} // namespace
