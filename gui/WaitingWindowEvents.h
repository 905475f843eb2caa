#pragma once

namespace quillfern
{
/** Hands JUCE the window system's events that wait in Xlib's queue. JUCE reads X events when
    the display's connection has news; a round trip to the X server (asking whether a window is
    minimised or focused) reads what has arrived into Xlib's queue instead, where it waits, a key
    press among it, until the next news: with nothing painted, perhaps for good. Called after such
    questions. Does nothing elsewhere than on X11.
*/
void dispatchWaitingWindowEvents();
} // namespace quillfern
