#include "common/SameFile.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #define WIN32_LEAN_AND_MEAN
    #include <windows.h>
#else
    #include <filesystem>
    #include <system_error>
#endif

namespace quillfern
{
#if JUCE_WINDOWS
namespace
{
struct FileIdentity
{
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
};

// The volume's serial number and the file's index on it: the same for every name of one file
// (a short 8.3 name, "\\?\", another drive letter for the folder, a hard or symbolic link).
bool readIdentity (const juce::File& file, FileIdentity& identity)
{
    // No access asked and every sharing mode allowed, so a file another program holds open
    // still answers; the flag lets a folder be opened too.
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    BY_HANDLE_FILE_INFORMATION information {};
    const auto ok = GetFileInformationByHandle (handle, &information) != 0;
    CloseHandle (handle);

    if (ok)
        identity = { information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow };

    return ok;
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    FileIdentity identityA, identityB;

    return readIdentity (a, identityA) && readIdentity (b, identityB)
        && identityA.volume == identityB.volume
        && identityA.indexHigh == identityB.indexHigh
        && identityA.indexLow == identityB.indexLow;
}
#else
bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Compared by identity on disk (device and inode), which no spelling of a path changes.
    std::error_code error;
    const auto same = std::filesystem::equivalent (std::filesystem::path (a.getFullPathName().toRawUTF8()),
                                                   std::filesystem::path (b.getFullPathName().toRawUTF8()), error);
    return same && ! error;
}
#endif
} // namespace quillfern
