#include "presets/FactoryBank.h"

#include "presets/PresetManager.h"

#include <OrvelFactoryBank.h>

#include <algorithm>

#if ! JUCE_WINDOWS
    #include <unistd.h>
#endif

namespace quillfern
{
FactoryBank::FactoryBank()
{
    for (int i = 0; i < OrvelFactoryBank::namedResourceListSize; ++i)
    {
        const auto* resource = OrvelFactoryBank::namedResourceList[i];
        const juce::String fileName (juce::CharPointer_UTF8 (OrvelFactoryBank::getNamedResourceOriginalFilename (resource)));
        int size = 0;
        const auto* data = OrvelFactoryBank::getNamedResource (resource, size);

        if (data != nullptr && fileName.endsWithIgnoreCase (".qf"))
            presets.push_back ({ fileName.dropLastCharacters (3), data, size });
    }

    // The resource list follows the build's file order; hosts keep a program by its index.
    std::sort (presets.begin(), presets.end(), [] (const Preset& a, const Preset& b) {
        if ((a.name == "Default") != (b.name == "Default"))
            return a.name == "Default";

        return a.name.compareNatural (b.name) < 0;
    });
}

juce::String FactoryBank::getName (int index) const
{
    return juce::isPositiveAndBelow (index, size()) ? presets[(size_t) index].name : juce::String();
}

juce::MemoryBlock FactoryBank::getData (int index) const
{
    if (! juce::isPositiveAndBelow (index, size()))
        return {};

    const auto& preset = presets[(size_t) index];
    return { preset.data, (size_t) preset.size };
}

juce::File FactoryBank::getInstalledFile (int index) const
{
    return juce::File (kProductPresetPath + "/Factory/" + getName (index) + ".qf");
}

int FactoryBank::indexOfInstalledFile (const juce::File& file) const
{
    for (int i = 0; i < size(); ++i)
        if (getInstalledFile (i) == file)
            return i;

    return -1;
}

void FactoryBank::writeMissingFiles (const juce::File& folder) const
{
    for (int i = 0; i < size(); ++i)
    {
        const auto target = folder.getChildFile (getName (i) + ".qf");

        if (target.exists() || target.isSymbolicLink())
            continue;

        // Hidden and not ".qf" while it is written, so no preset list shows half a file.
        const auto temporary = folder.getChildFile ("." + target.getFileName() + "."
                                                    + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
        const auto data = getData (i);
        bool written = false;

        {
            juce::FileOutputStream out (temporary);
            written = out.openedOk() && out.write (data.getData(), data.getSize());
            out.flush();
            written = written && out.getStatus().wasOk();
        }

        if (written)
        {
#if JUCE_WINDOWS
            if (! target.exists())
                temporary.moveFileTo (target);
#else
            // link() fails where the name was taken meanwhile (another process filling the
            // folder, the user saving a file of that name), where a rename would replace it.
            ::link (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
#endif
        }

        temporary.deleteFile();
    }
}
} // namespace quillfern
