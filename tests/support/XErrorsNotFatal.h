#pragma once

#include <X11/Xlib.h>

namespace quillfern::test
{
// Like a DAW, a test process that opens windows keeps X errors from ending it: JUCE installs
// no handler outside a standalone app, and without a window manager its windows ask for atoms
// that do not exist. Included by each such test file; the handler is set once per process.
inline const bool xErrorsAreNotFatal = [] {
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return true;
}();
} // namespace quillfern::test
