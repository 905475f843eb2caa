#include "PresetFile.h"

#include "presets/FactoryBank.h"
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

    for (const auto& folder : getPresetFolders())
    {
        const auto candidate = folder.getChildFile (fileName);

        if (candidate.existsAsFile())
            return candidate;
    }

    return asGiven;
}

juce::Array<juce::File> getPresetFolders()
{
    const juce::File presets (kProductPresetPath);
    return { presets.getChildFile ("Factory"), presets.getChildFile ("User") };
}

juce::String applyPreset (juce::AudioProcessorValueTreeState& valueTreeState, const juce::String& argument, const juce::File& presetFile)
{
    const auto isBareName = ! presetFile.exists() && ! argument.containsAnyOf ("/\\") && argument.isNotEmpty();

    if (! isBareName)
        return applyPresetFile (valueTreeState, presetFile);

    // Where no preset files are installed (the plug-in alone, on Windows), the bank the
    // plug-in lists as its programs is still there.
    const auto name = argument.endsWithIgnoreCase (".qf") ? argument.dropLastCharacters (3) : argument;
    const FactoryBank bank;

    for (int i = 0; i < bank.size(); ++i)
    {
        if (! bank.getName (i).equalsIgnoreCase (name))
            continue;

        const auto contents = readPresetData (bank.getData (i), valueTreeState.state.getType());

        if (contents.parameters == nullptr)
            return "cannot read the built-in preset " + bank.getName (i) + " (" + contents.problem + ")";

        valueTreeState.replaceState (juce::ValueTree::fromXml (*contents.parameters));
        return {};
    }

    juce::StringArray searched;

    for (const auto& folder : getPresetFolders())
        searched.add (folder.getFullPathName());

    return "preset not found: " + argument + " (searched the current folder, " + searched.joinIntoString (", ")
        + " and the built-in factory bank)";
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
