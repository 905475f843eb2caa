#include "PresetFile.h"

#include "presets/PresetManager.h"
#include "processor/ProductConstants.h"

namespace quillfern
{
juce::File findPresetFile (const juce::String& argument)
{
    const auto asGiven = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

    if (asGiven.existsAsFile() || argument.containsAnyOf ("/\\") || argument.isEmpty())
        return asGiven;

    const auto fileName = argument.endsWithIgnoreCase (".qf") ? argument : argument + ".qf";
    const juce::File presets (kProductPresetPath);

    for (const auto* folder : { "Factory", "User" })
    {
        const auto candidate = presets.getChildFile (folder).getChildFile (fileName);

        if (candidate.existsAsFile())
            return candidate;
    }

    return asGiven;
}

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
