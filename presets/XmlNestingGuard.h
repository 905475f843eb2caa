#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillfern
{
// The state and preset documents nest three elements deep; anything far deeper is not ours.
inline constexpr int kMaxXmlNestingDepth = 32;

// They hold a dozen elements with two attributes each. Building a value tree takes
// time that grows with the square of the number of attributes (and of distinct
// attribute names), some seconds for a few megabytes of them, so documents beyond
// these counts are refused too.
inline constexpr int kMaxXmlElements = 4096;
inline constexpr int kMaxXmlAttributes = 8192;

// JUCE's XmlDocument recurses once per nesting level, so a document nested deeply
// enough overflows the stack, and a few short texts send it into an endless loop.
// This walks the text exactly as XmlDocument would, without recursing or building
// anything, and returns true only when the parser would get through it with no
// error, no element deeper than level maxDepth (the root being level 1) and no
// more elements or attributes than the counts above.
// Also refused: a DOCTYPE (its entities can expand into elements without bound),
// malformed UTF-8 (on which the parser reads past the end of the text) and an
// element that repeats an attribute name; none of these is in our documents.
bool isXmlSafeToParse (const juce::String& text, int maxDepth);

// A file's text as XmlDocument reads it from disk (byte order marks honoured, two
// bytes or fewer count as empty), so the check and the parser see the same characters.
juce::String readXmlFileText (const juce::File& file);

// XmlDocument::parse for outside input: nothing when the text is refused above
// or does not parse.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
} // namespace quillfern
