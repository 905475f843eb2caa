#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// The factory presets built into the plug-in, in the order hosts list them as programs:
// "Default" first, the others by name. The same everywhere, whatever is installed.
class FactoryBank
{
public:
    FactoryBank();

    int size() const noexcept { return (int) presets.size(); }

    // The preset's name ("Jet Flanger"); empty for an index outside the bank.
    juce::String getName (int index) const;

    // The preset file as shipped; empty for an index outside the bank.
    juce::MemoryBlock getData (int index) const;

    // Where the installer puts this preset: the Factory folder under the product's preset path.
    juce::File getInstalledFile (int index) const;

    // The index of the preset whose installed file is this one, or -1.
    int indexOfInstalledFile (const juce::File& file) const;

    // Writes each preset that has no file of its name in `folder` yet into it, whole or not
    // at all; a name that is taken (by any file, link or folder) is left as it is.
    void writeMissingFiles (const juce::File& folder) const;

private:
    struct Preset
    {
        juce::String name;
        const char* data = nullptr;
        int size = 0;
    };

    std::vector<Preset> presets;
};
} // namespace quillfern
