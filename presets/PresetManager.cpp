#include "presets/PresetManager.h"

#include "common/SmallRegularFile.h"
#include "presets/PresetReader.h"
#include "processor/ProductConstants.h"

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
      presetPath (kDefaultPresetPath),
      presentAlert ([] (const juce::MessageBoxOptions& options) { juce::AlertWindow::showAsync (options, nullptr); })
{
}

juce::Array<juce::File> PresetManager::getPresetList()
{
    // Hidden files are listed too: no ignoreHiddenFiles flag. Only regular files (and
    // links to them): stepping onto a FIFO would block in opening it.
    auto files = juce::File (presetPath).getParentDirectory().findChildFiles (juce::File::findFiles, false, kPresetExtension);
    files.removeIf ([] (const juce::File& file) { return ! isRegularFile (file); });
    return files;
}

juce::String PresetManager::tryLoadPreset (juce::File file)
{
    const auto contents = readPresetFile (file, valueTreeState.state.getType());

    if (contents.parameters == nullptr)
        return contents.problem;

    valueTreeState.replaceState (juce::ValueTree::fromXml (*contents.parameters));
    presetPath = file.getFullPathName();
    sendChangeMessage();
    return {};
}

bool PresetManager::loadPreset (juce::File file)
{
    const auto problem = tryLoadPreset (file);

    if (problem.isEmpty())
        return true;

    showAlertForPreset (file.getFileNameWithoutExtension(), problem);
    return false;
}

void PresetManager::showAlertForPreset (juce::String presetName, juce::String reason)
{
    // The options JUCE's later makeOptionsOk builds: warning icon, one default OK button.
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (kManufacturer + " " + kProductName)
                             .withMessage ("Unable to read data from preset \"" + presetName
                                           + "\": " + reason + ". Please remove this file from the preset folder.")
                             .withButton (TRANS ("OK"))
                             .withAssociatedComponent (nullptr);

    if (presentAlert != nullptr)
        presentAlert (options);
}
} // namespace quillfern
