#include "InputChecks.h"

#include <cmath>

#if ! JUCE_WINDOWS
    #include <sys/stat.h>
#endif

namespace quillfern
{
juce::String describeIfNotRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    if (file.isDirectory())
        return "a folder";

    return file.existsAsFile() ? juce::String() : juce::String ("nothing");
#else
    struct stat status
    {};

    if (stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return "nothing";

    if (S_ISREG (status.st_mode))
        return {};

    if (S_ISDIR (status.st_mode))
        return "a folder";

    if (S_ISFIFO (status.st_mode))
        return "a pipe";

    if (S_ISSOCK (status.st_mode))
        return "a socket";

    return "a device";
#endif
}

bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

juce::String checkSampleFormat (const juce::AudioFormatReader& reader)
{
    if (! isUncompressed (reader))
        return {};

    const auto bits = reader.bitsPerSample;

    if (reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return {};

    return juce::String ((int) bits) + "-bit " + (reader.usesFloatingPointData ? "float " : "") + "samples cannot be read";
}

juce::String checkClaimedLength (const juce::AudioFormatReader& reader, juce::int64 fileSize)
{
    const auto claimed = (double) reader.lengthInSamples;
    auto mostFrames = -1.0;

    if (isUncompressed (reader))
        mostFrames = (double) fileSize / (double) (reader.numChannels * reader.bitsPerSample / 8);
    else if (reader.getFormatName() == "FLAC file")
        mostFrames = std::ceil ((double) fileSize / 12.0) * 65535.0;

    if (mostFrames < 0.0 || claimed <= mostFrames)
        return {};

    return "its header claims " + juce::String (reader.lengthInSamples) + " sample frames, more than its "
        + juce::String (fileSize) + " bytes can hold";
}
} // namespace quillfern
