#include "presets/RevealInFileManager.h"

namespace quillfern
{
bool startFolderOpener (const juce::File& folder, const juce::String& openerProgram, juce::ChildProcess& process)
{
    if (! folder.isDirectory())
        return false;

    return process.start (juce::StringArray { openerProgram, folder.getFullPathName() }, 0);
}

void revealInFileManager (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    juce::ChildProcess opener;
    startFolderOpener (folder, "xdg-open", opener);
   #else
    file.revealToUser();
   #endif
}
} // namespace quillfern
