#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
/** Shows the folder of a file (or the folder itself) in the system's file manager.

    On Linux JUCE's File::revealToUser hands the path to a shell inside double quotes, so a
    folder name holding "$(...)" or backquotes would run commands. Here the opener program is
    started directly with the folder as its own argument, and only when the folder exists.
*/
void revealInFileManager (const juce::File& file);

/** Starts `openerProgram` with the folder's full path as its single argument, without a
    shell. Returns false when the folder does not exist or the program could not be started.
*/
bool startFolderOpener (const juce::File& folder, const juce::String& openerProgram, juce::ChildProcess& process);
} // namespace quillfern
