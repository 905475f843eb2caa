#include "gui/HostKeyForwarder.h"

namespace quillfern
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// Below, after the X headers, whose macros would clash with JUCE's names.
bool sendKeyToParentWindow (void*& display, unsigned long window, int keyCode, bool extended, bool shift, bool ctrl, bool alt);
void closeDisplay (void* display);
#endif

bool isFocusTraversal (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}
} // namespace

HostKeyForwarder::HostKeyForwarder (juce::Component& editorToWatch) : editor (editorToWatch) {}

HostKeyForwarder::~HostKeyForwarder()
{
    if (outermost != nullptr)
        outermost->removeKeyListener (this);

#if JUCE_LINUX || JUCE_BSD
    closeDisplay (display);
#endif
}

void HostKeyForwarder::update()
{
    auto* top = editor.getTopLevelComponent();

    if (top == outermost.getComponent())
        return;

    if (outermost != nullptr)
        outermost->removeKeyListener (this);

    outermost = top;
    top->addKeyListener (this);
}

bool HostKeyForwarder::keyPressed (const juce::KeyPress& key, juce::Component*)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = editor.getPeer();

    if (peer == nullptr || isFocusTraversal (key) || dynamic_cast<juce::TopLevelWindow*> (&peer->getComponent()) != nullptr)
        return false;

    // JUCE marks the keys it names from X's function keysyms (arrows, F1…) with a flag above
    // the low byte it keeps; Tab, Return, Escape and Backspace it names by their control codes.
    const auto extendedFlag = juce::KeyPress::F1Key & ~0xff;
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto extended = (code & extendedFlag) != 0 || code < 0x20;
    return sendKeyToParentWindow (display, (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                  extended ? (code & 0xff) : code, extended, mods.isShiftDown(), mods.isCtrlDown(), mods.isAltDown());
#else
    juce::ignoreUnused (key);
    return false;
#endif
}
} // namespace quillfern

#if JUCE_LINUX || JUCE_BSD
    #include <X11/Xlib.h>

namespace quillfern
{
namespace
{
unsigned long keysymFor (int keyCode, bool extended)
{
    if (extended)
        return 0xff00ul | (unsigned long) keyCode;

    // Latin-1 keysyms are the characters themselves; a letter's is its lower case, the key's own.
    if (keyCode < 0x100)
        return (unsigned long) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);

    return 0x01000000ul | (unsigned long) keyCode;
}

bool sendKeyToParentWindow (void*& connection, unsigned long window, int keyCode, bool extended, bool shift, bool ctrl, bool alt)
{
    if (connection == nullptr)
        connection = XOpenDisplay (nullptr);

    auto* x = static_cast<Display*> (connection);

    if (x == nullptr)
        return false;

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (x, (Window) window, &root, &parent, &children, &numChildren) == 0)
        return false;

    if (children != nullptr)
        XFree (children);

    const auto keycode = XKeysymToKeycode (x, (KeySym) keysymFor (keyCode, extended));

    // A window of its own on the desktop has no host to pass the key to.
    if (parent == 0 || parent == root || keycode == 0)
        return false;

    XKeyEvent event {};
    event.display = x;
    event.window = parent;
    event.root = root;
    event.subwindow = 0;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keycode;
    event.state = (shift ? ShiftMask : 0u) | (ctrl ? ControlMask : 0u) | (alt ? Mod1Mask : 0u);

    // No event mask: the event goes to the client that made the window, the host.
    for (const auto type : { KeyPress, KeyRelease })
    {
        event.type = type;
        XSendEvent (x, parent, False, NoEventMask, reinterpret_cast<XEvent*> (&event));
    }

    XFlush (x);
    return true;
}

void closeDisplay (void* connection)
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
}
} // namespace
} // namespace quillfern
#endif
