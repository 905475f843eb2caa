#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../common/MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Like a DAW, this process keeps X errors from ending it: JUCE installs no handler outside
// a standalone app, and without a window manager its windows ask for atoms that do not exist.
const bool xErrorsAreNotFatal = []
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return true;
}();

// The shared library sits at <bundle>/Contents/x86_64-linux/<name>.so.
juce::File builtBundle()
{
    return juce::File (ORVEL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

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

    Display* display;
};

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

        const auto bundle = builtBundle();
        ASSERT_TRUE (bundle.isDirectory()) << "VST3 bundle missing: " << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        ASSERT_EQ (found.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], 44100.0, 256, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        instance.reset();
        orvel::test::pumpMessages (20);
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
        orvel::test::pumpMessagesUntil ([&] { return editor->isShowing(); });
        orvel::test::pumpMessages (150);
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
            EXPECT_EQ (editor->getHeight(), 436);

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
            orvel::test::pumpMessagesUntil ([&] { return editor->getWidth() != widthBefore; }, 2000);
            // JUCE's host-side XEmbedComponent answers a resize of the embedded window with a
            // callAsync holding a raw pointer to itself; closing before that message runs
            // would let it run on a deleted component. Let it run first.
            orvel::test::pumpMessages (200);

            // Each window opens at the scale the previous one left behind.
            EXPECT_EQ (widthBefore, up ? 610 : 732);
            EXPECT_EQ (editor->getWidth(), up ? 732 : 610) << "the window follows the plug-in's new size";
            EXPECT_EQ (editor->getHeight(), up ? 523 : 436);
        }

        orvel::test::pumpMessages (50);
        window->setContentNonOwned (nullptr, false);
        window.reset();
        editor.reset();
        orvel::test::pumpMessages (20);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    // The last click (up, in round 8) still holds for every window opened since.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    auto window = openWindow (editor.get());
    EXPECT_EQ (editor->getWidth(), 732);
    orvel::test::pumpMessages (50);
    window->setContentNonOwned (nullptr, false);
    window.reset();
    editor.reset();

    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_TRUE (audio.finite.load());
}
} // namespace
