#include "processor/PluginProcessor.h"

#include "presets/XmlNestingGuard.h"
#include "processor/ProductConstants.h"

namespace
{
constexpr juce::uint32 kBinaryXmlMagic = 0x21324356;
constexpr int kBinaryXmlHeaderSize = 8;

// The document inside JUCE's binary XML wrapper, read as getXmlFromBinary reads it,
// with the nesting checked before the text reaches the parser.
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kBinaryXmlHeaderSize
        || juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + kBinaryXmlHeaderSize,
                                              juce::jmin (sizeInBytes - kBinaryXmlHeaderSize, storedLength));

    return quillfern::parseUntrustedXml (text);
}
} // namespace

void QuillfernTemplateAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (quillfern::kManufacturer);

    // copyState() first flushes the parameters' latest values into the tree, which
    // otherwise catches up only on its timer: a save just after an edit keeps the edit.
    if (auto parameters = valueTreeState.copyState().createXml())
        root.addChildElement (parameters.release());

    root.setAttribute ("presetPath", presetManager.presetPath);

    copyXmlToBinary (root, destData);
}

void QuillfernTemplateAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = readBinaryXml (data, sizeInBytes);

    if (root == nullptr || root->getTagName() != quillfern::kManufacturer)
        return;

    if (const auto* parameters = root->getChildByName (valueTreeState.state.getType()))
    {
        valueTreeState.replaceState (juce::ValueTree::fromXml (*parameters));
        startCheckpointsIfSong();
    }

    const auto restoredPresetPath = root->getStringAttribute ("presetPath");

    if (restoredPresetPath.isNotEmpty())
        presetManager.presetPath = restoredPresetPath;

    // The restored values may differ from the preset's: the preset bar marks them so.
    presetManager.rememberValuesOfCurrentPreset();

    if (restoredPresetPath.isNotEmpty())
        presetManager.sendChangeMessage();
}
