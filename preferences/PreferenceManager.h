#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "processor/ProductConstants.h"

namespace quillfern
{
// The settings file's key for the editor's scale.
inline constexpr const char* kPreference_EditorScale = "EditorScale";

// Per-user settings shared by every instance through one settings file
// ("~/Quillfern/Orvel v3/Orvel v3.settings" on Linux).
class PreferenceManager
{
public:
    PreferenceManager();

    // Stores the value and writes the user's settings file at once (only when the text changes).
    // Returns why the file could not be written, in a few words, or an empty string. A settings
    // file without write permission is left as it is: nothing is stored and nothing is said.
    juce::String setPreference (juce::String key, double value);

    // The user's settings file, which setPreference writes.
    juce::File getSettingsFile() const;

    // Stores the text as it is ("1.4") and writes the settings file as setPreference does,
    // with the same result.
    juce::String setPreferenceText (juce::String key, const juce::String& text);

    // The stored value, or defaultValue when the key is missing or the settings file is unreadable.
    double getPreference (juce::String key, double defaultValue);

private:
    juce::String storePreference (const juce::String& key, const juce::var& value);

    // The user's settings once opened, or nullptr when they are unusable.
    juce::PropertiesFile* getValidUserSettings();

    juce::String manufacturerName { productText::manufacturer };
    juce::String productName { productText::productName };
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::PropertiesFile> userSettingsWithoutFallback;
    bool filesChecked = false;
    bool filesRefused = false;
};
} // namespace quillfern
