#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// Whether two paths name the same file or folder on disk, however they are spelt: through
// links, with "..", in another case where names are not case-sensitive, or (on Windows) as a
// short 8.3 name, with "\\?\" or through another drive letter. False when either does not exist.
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace quillfern
