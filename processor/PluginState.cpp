#include "processor/PluginProcessor.h"

#include "common/UntrustedXml.h"
#include "processor/ProductConstants.h"

#include <cstring>

namespace
{
constexpr juce::uint32 kBinaryXmlMagic = 0x21324356;
constexpr int kBinaryXmlHeaderSize = 8;

// The document inside JUCE's binary XML wrapper, read as getXmlFromBinary reads it,
// with its bytes checked before anything decodes them: a String made from malformed
// UTF-8 would save as text nothing can read back.
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kBinaryXmlHeaderSize
        || juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    // getXmlFromBinary's text ends at the first zero byte (its own terminator, when the
    // length field reaches past the text).
    const auto* text = static_cast<const char*> (data) + kBinaryXmlHeaderSize;
    const auto length = (size_t) juce::jmin (sizeInBytes - kBinaryXmlHeaderSize, storedLength);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, length));

    return quillfern::parseUntrustedXml (text, end != nullptr ? (size_t) (end - text) : length);
}
} // namespace

void QuillfernTemplateAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (quillfern::kManufacturer);

    // copyState() first flushes the parameters' latest values into the tree, which
    // otherwise catches up only on its timer: a save just after an edit keeps the edit.
    if (auto parameters = valueTreeState.copyState().createXml())
        root.addChildElement (parameters.release());

    root.setAttribute ("presetPath", presetManager.getPresetPath());

    // Only once the compare holds something of its own: a state without it is what a version
    // without the compare reads.
    if (auto compare = abCompare.createXml())
        root.addChildElement (compare.release());

    copyXmlToBinary (root, destData);
}

void QuillfernTemplateAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = readBinaryXml (data, sizeInBytes);

    if (root == nullptr || root->getTagName() != quillfern::kManufacturer)
        return;

    if (const auto* parameters = root->getChildByName (valueTreeState.state.getType()))
        valueTreeState.replaceState (juce::ValueTree::fromXml (*parameters));

    // Without the element: A active, B the same as A.
    abCompare.restoreFromXml (root->getChildByName (quillfern::ABCompare::stateTag));

    const auto restoredPresetPath = root->getStringAttribute ("presetPath");

    if (restoredPresetPath.isNotEmpty())
        presetManager.setPresetPath (restoredPresetPath);

    // The restored values may differ from the preset's: the preset bar marks them so.
    presetManager.rememberValuesOfCurrentPreset();

    if (restoredPresetPath.isNotEmpty())
        presetManager.sendChangeMessage();

    valuesReplaced();
}
