#include "common/ReplaceByMove.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #define WIN32_LEAN_AND_MEAN
    #include <windows.h>

namespace quillfern
{
namespace
{
juce::String describeError (DWORD error)
{
    switch (error)
    {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return "in use by another program";
        case ERROR_ACCESS_DENIED: return "access denied";
        case ERROR_WRITE_PROTECT: return "the disk is write-protected";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "the disk is full";
        default: break;
    }

    // Anything else in the system's own words.
    wchar_t* text = nullptr;
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    const auto description = length > 0 ? juce::String (text, (size_t) length).trim().trimCharactersAtEnd (".") : juce::String();
    LocalFree (text);
    return "error " + juce::String ((int) error) + (description.isNotEmpty() ? " (" + description + ")" : juce::String());
}

bool mayLetGoSoon (DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}
} // namespace

bool replaceByMove (const juce::File& source, const juce::File& target, juce::String* whyNot)
{
    const auto fail = [&] (const juce::String& reason) {
        if (whyNot != nullptr)
            *whyNot = reason;

        return false;
    };

    // Windows refuses to move onto a read-only file, Wine replaces it: the user's choice holds
    // on both.
    const auto attributes = GetFileAttributesW (target.getFullPathName().toWideCharPointer());

    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return fail ("the file is read-only");

    constexpr int attempts = 5;
    DWORD error = ERROR_SUCCESS;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Sleep (100);

        if (MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            != 0)
            return true;

        error = GetLastError();

        if (! mayLetGoSoon (error))
            break;
    }

    return fail (describeError (error));
}
} // namespace quillfern
#endif
