#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillfern
{
// The state and preset documents nest three elements deep; anything far deeper is not ours.
inline constexpr int kMaxXmlNestingDepth = 32;

// JUCE's XmlDocument recurses once per nesting level, so a hostile document nested
// deeply enough overflows the stack. This walks the text exactly as XmlDocument
// would, without recursing or building anything, and returns true only when the
// parser would get through it with no error and no element deeper than level
// maxDepth (the root being level 1). Documents with a DOCTYPE are refused: their entities can expand into
// elements without bound.
bool isXmlNestingWithin (const juce::String& text, int maxDepth);

// A file's text as XmlDocument reads it from disk (byte order marks honoured, two
// bytes or fewer count as empty), so the check and the parser see the same characters.
juce::String readXmlFileText (const juce::File& file);

// XmlDocument::parse for outside input: nothing when the text is refused above
// or does not parse.
std::unique_ptr<juce::XmlElement> parseXmlWithNestingLimit (const juce::String& text);
} // namespace quillfern
