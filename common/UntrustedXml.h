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

// True only for bytes that are a well-formed XML document in valid UTF-8 (whatever
// its declaration names; a UTF-16 byte order mark is refused) with no DOCTYPE (so no
// entities and nothing loaded from elsewhere), no element deeper than level maxDepth
// (the root being level 1; XmlDocument recurses once per level), no more elements or
// attributes than the counts above and no element repeating an attribute name.
// Two things well-formed documents may hold are refused because XmlDocument mishandles
// them: a processing instruction inside the root (followed by text, it sends the
// parser into an endless loop) and a character reference with more digits than the
// parser reads (it would take a different character from the one written).
bool isXmlSafeToParse (const void* data, size_t numBytes, int maxDepth = kMaxXmlNestingDepth);
bool isXmlSafeToParse (const juce::MemoryBlock& data, int maxDepth = kMaxXmlNestingDepth);

// XmlDocument::parse for outside input: nothing when the bytes are refused above.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* data, size_t numBytes);
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::MemoryBlock& data);
} // namespace quillfern
