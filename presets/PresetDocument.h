#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quillfern
{
// The preset file document: a root tagged with the maker's name, the attributes
// "product" then "version", and the parameter tree's current state as its only child.
std::unique_ptr<juce::XmlElement> createPresetDocument (juce::AudioProcessorValueTreeState& valueTreeState);

// Writes a preset document to exactly this file with JUCE's default text format
// (declaration, CRLF line ends). Returns false when the file could not be written.
bool writePresetFile (const juce::XmlElement& document, const juce::File& file);
} // namespace quillfern
