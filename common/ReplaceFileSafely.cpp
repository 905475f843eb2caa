#include "common/ReplaceFileSafely.h"

#include "common/ReplaceByMove.h"

#if ! JUCE_WINDOWS
    #include <cerrno>
    #include <cstring>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace quillfern
{
namespace
{
juce::File temporaryBeside (const juce::File& file)
{
    // A leading dot hides it from file dialogs; the ".tmp" ending keeps it out of every
    // preset list, hidden files included. The name part is cut so the whole stays short.
    const auto random = juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
    return file.getSiblingFile ("." + file.getFileName().substring (0, 60) + "." + random.substring (0, 8) + ".tmp");
}

bool fail (juce::String* whyNot, const juce::String& reason)
{
    if (whyNot != nullptr)
        *whyNot = reason;

    return false;
}

#if ! JUCE_WINDOWS
juce::String describeError (int error)
{
    switch (error)
    {
        case ENOENT:
        case ENOTDIR: return "the folder does not exist";
        case EACCES:
        case EPERM:
        case EROFS: return "no write permission";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO: return "the disk is full or the write failed";
        case EISDIR:
        case ENOTEMPTY:
        case EEXIST: return "a folder of that name is in the way";
        case ENAMETOOLONG: return "the name is too long";
        default: return "the write failed (" + juce::String (std::strerror (error)) + ")";
    }
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;

            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}
#endif
} // namespace

bool replaceFileSafely (const juce::File& file, const juce::String& text, juce::String* whyNot,
                        const std::function<void (const juce::File&)>& beforeRename)
{
#if JUCE_WINDOWS
    if (! file.getParentDirectory().isDirectory())
        return fail (whyNot, "the folder does not exist");

    if (file.exists() && ! file.hasWriteAccess())
        return fail (whyNot, "no write permission");

    const auto temporary = temporaryBeside (file);
    bool written = false;

    {
        juce::FileOutputStream out (temporary);

        if (! out.openedOk())
            return fail (whyNot, "no write permission");

        written = out.writeText (text, false, false, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (written && beforeRename != nullptr)
        beforeRename (temporary);

    // In one step: JUCE's move deletes the old file first, and a failed move then loses it.
    juce::String whyNotMoved;

    if (! written || ! replaceByMove (temporary, file, &whyNotMoved))
    {
        temporary.deleteFile();
        return fail (whyNot, written ? whyNotMoved : "the disk is full or the write failed");
    }

    return true;
#else
    const auto path = file.getFullPathName();
    struct stat existing;

    // A file the user made read-only stays as it is, also for root, for whom the
    // rename below would otherwise replace it.
    const auto replacing = ::stat (path.toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode);

    if (replacing && ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (path.toRawUTF8(), W_OK) != 0))
        return fail (whyNot, "the file is read-only");

    juce::File temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = temporaryBeside (file);
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        return fail (whyNot, describeError (errno));

    // The new file keeps the permissions of the one it replaces.
    if (replacing)
        ::fchmod (fd, existing.st_mode & 07777);

    const auto* utf8 = text.toRawUTF8();
    auto ok = writeAll (fd, utf8, std::strlen (utf8)) && ::fsync (fd) == 0;
    auto error = ok ? 0 : errno;

    if (::close (fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }

    if (ok && beforeRename != nullptr)
        beforeRename (temporary);

    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), path.toRawUTF8()) != 0)
    {
        ok = false;
        error = errno;
    }

    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return fail (whyNot, describeError (error));
    }

    return true;
#endif
}
} // namespace quillfern
