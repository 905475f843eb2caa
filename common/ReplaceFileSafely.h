#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quillfern
{
// Replaces a file's contents with `text` (UTF-8) so that the file is, at every moment,
// either as it was or complete. The text goes to a hidden temporary in the same folder
// (".Name.XXXXXXXX.tmp", which matches no "*.qf" pattern), every write, the flush and the
// close are checked, and only a complete file takes the target's name.
//
// Returns false when that failed; then `whyNot`, if given, says why in a few words ("the
// folder does not exist", "no write permission", "the disk is full or the write failed",
// "the file is read-only"; on Windows also "in use by another program"), the temporary is
// gone and the file is as it was. A file without any write permission bit counts as
// read-only also for root. `beforeRename`, when given, is called with the complete
// temporary just before it takes the name (tests look there).
bool replaceFileSafely (const juce::File& file, const juce::String& text, juce::String* whyNot = nullptr,
                        const std::function<void (const juce::File& temporary)>& beforeRename = {});
} // namespace quillfern
