#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern::test
{
// A window peer that plays the window system and the host: whether the window system has
// given the window the focus and whether the window has been told so are separate, as in
// JUCE's X11 peer. What the window shows is an image of its own: the areas a repaint asks
// for wait until the window system would paint them (performAnyPendingRepaintsNow), and are
// then painted into it, clipped to those areas, as JUCE's peers paint; the rest of the image
// keeps what it showed before.
class HostWindowPeer : public juce::ComponentPeer
{
public:
    HostWindowPeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    const juce::Image& getScreen() const { return screen; }

    // Pixels painted since the window opened.
    double paintedPixels = 0.0;

    // False: the host refuses a grab, and the window gets the focus only when the host says.
    bool grantsGrabs = true;

    // The host gives the window the focus (the window system's focus-in, XEmbed's FOCUS_IN).
    void focusIn()
    {
        systemFocus = true;

        if (! told)
        {
            told = true;
            handleFocusGain();
        }
    }

    // The host takes the focus back to its own window.
    void focusOut()
    {
        systemFocus = false;

        if (told)
        {
            told = false;
            handleFocusLoss();
        }
    }

    // The window system moves the focus to another window while the plug-in's window has not
    // yet been told it had it: neither focus event reaches JUCE's handlers, as in its X11 peer.
    void focusMovesUnnoticed() { systemFocus = false; }

    void click (juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        time += 1000; // far enough apart not to count as double clicks
        handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation, time);
        handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation, time + 50);
    }

    bool isFocused() const override { return systemFocus; }

    void grabFocus() override
    {
        if (grantsGrabs)
            systemFocus = true; // the window is told later, by focusIn()
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    void repaint (const juce::Rectangle<int>& area) override { waiting.add (area.getIntersection (bounds.withZeroOrigin())); }

    void performAnyPendingRepaintsNow() override
    {
        if (waiting.isEmpty())
            return;

        if (screen.getBounds() != bounds.withZeroOrigin())
            screen = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());

        const auto areas = waiting;
        waiting.clear();

        for (const auto& area : areas)
            paintedPixels += (double) area.getWidth() * (double) area.getHeight();

        juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, areas);
        handlePaint (context);
    }
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> waiting;
    juce::Image screen;
    bool systemFocus = false;
    bool told = false;
    juce::int64 time = 0;
};

// The host's window, holding the editor (or a control) as the host's embedding does; a
// window on the desktop without a display.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& content)
    {
        setSize (content.getRight(), content.getBottom());
        addAndMakeVisible (content);
        setVisible (true);
        addToDesktop (0);
    }

    ~HostWindow() override { removeFromDesktop(); }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new HostWindowPeer (*this, styleFlags); }

    HostWindowPeer& peer() { return *dynamic_cast<HostWindowPeer*> (getPeer()); }
};

} // namespace quillfern::test
