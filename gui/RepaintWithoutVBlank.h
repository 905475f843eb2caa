#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
/** Paints the windows of a component that gets no vertical blanks. JUCE 7 on Windows turns a
    repaint request into a paint only at the display's next vertical blank, which Wine (8)
    never reports: there a window keeps its first picture until the system itself asks for a
    paint. While no blank has arrived for a while, a timer paints what is waiting, in every
    window of this module (the component's and its boxes and dialogs). Message thread only.
*/
class RepaintWithoutVBlank : private juce::ComponentPeer::VBlankListener,
                             private juce::Timer
{
public:
    explicit RepaintWithoutVBlank (juce::Component& componentToWatch);
    ~RepaintWithoutVBlank() override;

    /** True while the timer paints: the component is on the desktop and no vertical blank came lately. */
    bool isStandingIn() const;

private:
    void onVBlank() override;
    void timerCallback() override;
    void follow (juce::ComponentPeer* newPeer);

    juce::Component& component;
    juce::ComponentPeer* peer = nullptr;
    juce::uint32 lastVBlank = 0;

    JUCE_DECLARE_NON_COPYABLE (RepaintWithoutVBlank)
};
} // namespace quillfern
