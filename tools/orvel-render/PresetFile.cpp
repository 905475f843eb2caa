#include "PresetFile.h"

#include "processor/ProductConstants.h"

namespace quillfern
{
juce::String applyPresetFile (juce::AudioProcessorValueTreeState& valueTreeState, const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();

    if (! presetFile.existsAsFile())
        return "preset file not found: " + path;

    const auto xml = juce::XmlDocument (presetFile).getDocumentElement();

    if (xml == nullptr)
        return "cannot read preset file (not XML): " + path;

    // Exact comparisons: XmlElement::hasTagName ignores case, the preset loader does not.
    if (xml->getTagName() != kManufacturer || xml->getStringAttribute ("product") != kProductName)
        return "not an " + kProductName + " preset: " + path;

    // Like the plug-in, a preset without parameters leaves them as they are.
    if (auto* parameters = xml->getChildByName (valueTreeState.state.getType()))
        valueTreeState.replaceState (juce::ValueTree::fromXml (*parameters));

    return {};
}
} // namespace quillfern
