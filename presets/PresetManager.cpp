#include "presets/PresetManager.h"

#include "common/SmallRegularFile.h"
#include "presets/PresetReader.h"
#include "presets/ReplaceStateInGestures.h"
#include "processor/ProductConstants.h"

#include <cmath>

namespace quillfern
{
const juce::String kPresetExtension { "*.qf" };
#if JUCE_WINDOWS
const juce::String kProductPresetPath { juce::String ("C:/Program Files/Common Files/") + productText::manufacturer + "/" + productText::productName + "/Presets" };
#else
const juce::String kProductPresetPath { juce::String ("~/.local/share/") + productText::manufacturer + "/" + productText::productName + "/Presets" };
#endif
const juce::String kDefaultPresetPath { kProductPresetPath + "/Factory/Default.qf" };

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (state),
      presentAlert ([] (const juce::MessageBoxOptions& options) { juce::AlertWindow::showAsync (options, nullptr); }),
      presetPath (kDefaultPresetPath)
{
}

juce::Array<juce::File> PresetManager::getPresetList()
{
    // Hidden files are listed too: no ignoreHiddenFiles flag. Only regular files (and
    // links to them): stepping onto a FIFO would block in opening it.
    auto files = juce::File (getPresetPath()).getParentDirectory().findChildFiles (juce::File::findFiles, false, kPresetExtension);
    files.removeIf ([] (const juce::File& file) { return ! isRegularFile (file); });
    return files;
}

juce::String PresetManager::tryLoadPreset (juce::File file, LoadOrigin origin)
{
    return applyPreset (readPresetFile (file, valueTreeState.state.getType()), file.getFullPathName(), origin);
}

juce::String PresetManager::tryLoadPresetData (const juce::MemoryBlock& data, const juce::String& path, LoadOrigin origin)
{
    return applyPreset (readPresetData (data, valueTreeState.state.getType()), path, origin);
}

juce::String PresetManager::applyPreset (const PresetContents& contents, const juce::String& path, LoadOrigin origin)
{
    if (contents.parameters == nullptr)
        return contents.problem;

    const auto newState = juce::ValueTree::fromXml (*contents.parameters);

    if (origin == LoadOrigin::user)
        replaceStateInGestures (valueTreeState, newState);
    else
        valueTreeState.replaceState (newState);

    setPresetPath (path);
    rememberCurrentValues();
    sendChangeMessage();
    return {};
}

bool PresetManager::loadFactoryPreset (int index, LoadOrigin origin)
{
    if (! juce::isPositiveAndBelow (index, factoryBank.size()))
        return false;

    const auto installed = factoryBank.getInstalledFile (index);

    if (installed.existsAsFile() && tryLoadPreset (installed, origin).isEmpty())
        return true;

    return tryLoadPresetData (factoryBank.getData (index), kProductPresetPath + "/Factory/" + factoryBank.getName (index) + ".qf",
                              origin)
        .isEmpty();
}

void PresetManager::provideFactoryPresetFiles()
{
#if ! JUCE_WINDOWS
    const juce::File presets (kProductPresetPath);
    const auto factory = presets.getChildFile ("Factory");

    if (factory.createDirectory().wasOk() && factory.isDirectory())
        factoryBank.writeMissingFiles (factory);

    presets.getChildFile ("User").createDirectory();
#endif
}

int PresetManager::getCurrentFactoryIndex() const
{
    return factoryBank.indexOfInstalledFile (juce::File (getPresetPath()));
}

juce::String PresetManager::getPresetPath() const
{
    const juce::ScopedLock scope (lock);
    return presetPath;
}

void PresetManager::setPresetPath (const juce::String& path)
{
    const juce::ScopedLock scope (lock);
    presetPath = path;
}

void PresetManager::setPresetValues (std::vector<float> values)
{
    const juce::ScopedLock scope (lock);
    presetValues = std::move (values);
}

bool PresetManager::isModified() const
{
    const auto& parameters = valueTreeState.processor.getParameters();
    const juce::ScopedLock scope (lock);

    // A value read back from a preset passes through the parameter's range once more:
    // a difference this small is the same setting.
    constexpr float tolerance = 1.0e-5f;

    // Until a preset has been loaded the current one is Default, which is every default.
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto presetValue = (size_t) i < presetValues.size() ? presetValues[(size_t) i] : parameters[i]->getDefaultValue();

        if (std::abs (parameters[i]->getValue() - presetValue) > tolerance)
            return true;
    }

    return false;
}

void PresetManager::rememberCurrentValues()
{
    std::vector<float> values;

    for (const auto* parameter : valueTreeState.processor.getParameters())
        values.push_back (parameter->getValue());

    setPresetValues (std::move (values));
}

bool PresetManager::rememberValuesOf (const PresetContents& contents)
{
    const auto* parameters = contents.parameters.get();

    if (parameters == nullptr)
        return false;

    std::vector<float> values;

    for (auto* parameter : valueTreeState.processor.getParameters())
    {
        auto value = parameter->getDefaultValue();

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (const auto* element = parameters->getChildByAttribute ("id", ranged->paramID))
                if (element->hasAttribute ("value"))
                    value = ranged->convertTo0to1 ((float) element->getDoubleAttribute ("value"));

        values.push_back (value);
    }

    setPresetValues (std::move (values));
    return true;
}

void PresetManager::rememberValuesOfCurrentPreset()
{
    const juce::File file (getPresetPath());

    const auto type = valueTreeState.state.getType();

    if (file.existsAsFile() && rememberValuesOf (readPresetFile (file, type)))
        return;

    const auto factoryIndex = getCurrentFactoryIndex();

    if (factoryIndex < 0 || ! rememberValuesOf (readPresetData (factoryBank.getData (factoryIndex), type)))
        rememberCurrentValues();
}

bool PresetManager::loadPreset (juce::File file, LoadOrigin origin)
{
    const auto problem = tryLoadPreset (file, origin);

    if (problem.isEmpty())
        return true;

    showAlertForPreset (file.getFileNameWithoutExtension(), problem);
    return false;
}

void PresetManager::showAlertForPreset (juce::String presetName, juce::String reason, juce::Component* associatedComponent)
{
    // The options JUCE's later makeOptionsOk builds: warning icon, one default OK button.
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (kManufacturer + " " + kProductName)
                             .withMessage ("Unable to read data from preset \"" + presetName
                                           + "\": " + reason + ". Please remove this file from the preset folder.")
                             .withButton (TRANS ("OK"))
                             .withAssociatedComponent (associatedComponent);

    if (presentAlert != nullptr)
        presentAlert (options);
}
} // namespace quillfern
