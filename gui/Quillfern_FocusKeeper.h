#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
/** Keeps the keyboard focus on the control the user last gave it to, for a window inside a
    host's window. There a control's grab can succeed while the plug-in's window has not yet
    been told it has the focus; when the host then reports the focus, JUCE hands it back to
    whatever held it when the window last lost it, without telling the control the user just
    chose. The keeper spots that hand-back (a control gaining the focus directly while another
    still holds it) and passes the focus on to the one that holds it.

    Controls report to the nearest parent that is a keeper through the static functions; with
    none (a control on its own), they do nothing.
*/
class Quillfern_FocusKeeper
{
public:
    virtual ~Quillfern_FocusKeeper() = default;

    /** For a control's focusGained; may move the focus on to the control that holds it. */
    static void gained (juce::Component& control, juce::Component::FocusChangeType cause);

    /** For a control's focusLost. */
    static void lost (juce::Component& control);

    /** For a press on a control that takes the focus on a click: it holds the focus from now
        on, even when its window could not take the focus yet.
    */
    static void pressed (juce::Component& control);

    /** Gives the focus to control from code: it holds it from now on. */
    static void give (juce::Component& control);

    /** The control that holds the focus, or nullptr. */
    juce::Component* getHolder() const noexcept { return holder.getComponent(); }

private:
    static Quillfern_FocusKeeper* find (juce::Component& control);

    juce::Component::SafePointer<juce::Component> holder;
};
} // namespace quillfern
