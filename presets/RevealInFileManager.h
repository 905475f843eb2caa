#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
/** Shows the folder of a file (or the folder itself) in the system's file manager.
    Returns an empty string once the opener is on its way, otherwise why not, in a few
    words ("the folder does not exist", "the program \"xdg-open\" was not found ...").

    On Linux JUCE's File::revealToUser hands the path to a shell inside double quotes, so a
    folder name holding "$(...)" or backquotes would run commands. Here the opener program is
    started directly with the folder as its own argument, and only when the folder exists.
*/
juce::String revealInFileManager (const juce::File& file);

#if JUCE_LINUX || JUCE_BSD
/** Starts `openerProgram` (a name looked up in PATH, or a path) with the folder's full path
    as its single argument, without a shell and without leaving a child behind: the opener
    is started from a short-lived intermediate process, reaped at once, so it belongs to
    the system rather than to the host, and no zombie stays for the host's lifetime.
    Returns an empty string when it was started, otherwise why not.
*/
juce::String startFolderOpener (const juce::File& folder, const juce::String& openerProgram);
#endif
} // namespace quillfern
