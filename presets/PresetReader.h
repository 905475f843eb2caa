#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillfern
{
// A preset file's parameters element, or why there is none.
struct PresetContents
{
    std::unique_ptr<juce::XmlElement> parameters;

    // In a few words: "file not found", "not a regular file", "too large", "no read
    // permission", "read error", "not XML" (malformed, or refused by the XML check),
    // "incompatible format" (another maker or product), "no parameters".
    juce::String problem;
};

// Reads a preset file through the checks every outside document passes and the
// preset format's own (root tag and product, compared exactly). parametersTag is
// the tag of the parameter tree's root.
PresetContents readPresetFile (const juce::File& file, const juce::Identifier& parametersTag);

// The same checks for a preset document already in memory (the built-in factory bank).
PresetContents readPresetData (const juce::MemoryBlock& data, const juce::Identifier& parametersTag);
} // namespace quillfern
