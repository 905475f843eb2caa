#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
#if JUCE_WINDOWS
// Gives `target` the contents of `source` by moving `source` onto it in one step: afterwards
// `target` is either as it was (and `source` still there) or `source` has taken its name.
// Nothing else is left beside them, where JUCE's replace (through ReplaceFile) leaves an empty
// "rfXXXX.tmp" at every try under Wine and gives no reason.
//
// Returns false when that failed; then `whyNot`, if given, says why in a few words ("in use by
// another program", "access denied", "the file is read-only", "the folder does not exist").
// A file in use is tried again for a moment, as a virus scanner or an indexer lets go soon.
bool replaceByMove (const juce::File& source, const juce::File& target, juce::String* whyNot = nullptr);
#endif
} // namespace quillfern
