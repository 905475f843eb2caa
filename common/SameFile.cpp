#include "common/SameFile.h"

#include <filesystem>
#include <system_error>

namespace quillfern
{
namespace
{
std::filesystem::path toPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toRawUTF8());
   #endif
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Compared by identity on disk (device and inode, or the volume's file id), which no
    // spelling of a path changes.
    std::error_code error;
    const auto same = std::filesystem::equivalent (toPath (a), toPath (b), error);
    return same && ! error;
}
} // namespace quillfern
