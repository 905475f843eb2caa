#include "PresetFile.h"

#include "presets/PresetManager.h"
#include "presets/PresetReader.h"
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
    const auto contents = readPresetFile (presetFile, valueTreeState.state.getType());

    if (contents.parameters != nullptr)
    {
        valueTreeState.replaceState (juce::ValueTree::fromXml (*contents.parameters));
        return {};
    }

    if (contents.problem == "file not found")
        return "preset file not found: " + path;

    if (contents.problem == "incompatible format")
        return "not an " + kProductName + " preset: " + path;

    // Like the plug-in, a preset without parameters leaves them as they are.
    if (contents.problem == "no parameters")
        return {};

    return "cannot read preset file (" + contents.problem + "): " + path;
}
} // namespace quillfern
