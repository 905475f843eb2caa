#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// Whether two paths name the same file or folder on disk, however they are spelt: through
// links, with "..", or in another case where names are not case-sensitive. False when
// either does not exist.
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace quillfern
