#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace quillfern
{
// The preset file document: a root tagged with the maker's name, the attributes
// "product" then "version", and the parameter tree's current state as its only child.
std::unique_ptr<juce::XmlElement> createPresetDocument (juce::AudioProcessorValueTreeState& valueTreeState);

// Writes a preset document to exactly this file with JUCE's default text format
// (declaration, CRLF line ends). Returns false when the file could not be written; then
// `whyNot`, if given, says why in a few words ("the folder does not exist", "no write
// permission", "the disk is full or the write failed") and the file is as it was.
// Written as replaceFileSafely writes: a save cut short leaves the old preset and no file
// that a preset list shows.
bool writePresetFile (const juce::XmlElement& document, const juce::File& file, juce::String* whyNot = nullptr,
                      const std::function<void (const juce::File& temporary)>& beforeRename = {});
} // namespace quillfern
