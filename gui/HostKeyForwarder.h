#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
/** Passes the keys the editor leaves unused on to the host's window. On Linux a plug-in's
    window is an X window of its own inside the host's, and X gives a key to the window that
    has the focus only: without this, a host's shortcut (Ctrl+S, the space bar, a function key)
    pressed while the editor holds the keys would reach nobody. An unused key is sent on to the
    window the editor is embedded in, where the host's toolkit treats it as a key of its own
    window. Tab stays with the editor, which moves the focus with it. A window of JUCE's own
    (the standalone's) gets the keys from JUCE itself, so nothing is sent there.
*/
class HostKeyForwarder : private juce::KeyListener
{
public:
    explicit HostKeyForwarder (juce::Component& editor);
    ~HostKeyForwarder() override;

    /** From the editor's parentHierarchyChanged: listens on its window's outermost component,
        so keys reach it also when no control of the editor has the focus.
    */
    void update();

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> outermost;
    void* display = nullptr; // a connection of its own to the X display, opened on the first key sent
};
} // namespace quillfern
