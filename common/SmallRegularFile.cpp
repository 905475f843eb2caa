#include "common/SmallRegularFile.h"

#if ! JUCE_WINDOWS
    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace quillfern
{
juce::String describe (SmallFileProblem problem)
{
    switch (problem)
    {
        case SmallFileProblem::none: return {};
        case SmallFileProblem::notFound: return "file not found";
        case SmallFileProblem::notRegularFile: return "not a regular file";
        case SmallFileProblem::tooLarge: return "too large";
        case SmallFileProblem::noReadPermission: return "no read permission";
        case SmallFileProblem::unreadable: return "read error";
    }

    return "read error";
}

#if JUCE_WINDOWS
bool isRegularFile (const juce::File& file)
{
    return file.existsAsFile();
}

SmallFileProblem readSmallRegularFile (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxSize)
{
    data.reset();

    if (! file.existsAsFile())
        return file.exists() ? SmallFileProblem::notRegularFile : SmallFileProblem::notFound;

    if (file.getSize() > maxSize)
        return SmallFileProblem::tooLarge;

    if (! file.hasReadAccess())
        return SmallFileProblem::noReadPermission;

    if (! file.loadFileAsData (data))
        return SmallFileProblem::unreadable;

    return (juce::int64) data.getSize() > maxSize ? SmallFileProblem::tooLarge : SmallFileProblem::none;
}
#else
namespace
{
SmallFileProblem checkKindAndSize (const struct stat& info, juce::int64 maxSize)
{
    if (! S_ISREG (info.st_mode))
        return SmallFileProblem::notRegularFile;

    return (juce::int64) info.st_size > maxSize ? SmallFileProblem::tooLarge : SmallFileProblem::none;
}

SmallFileProblem problemOpening (int error)
{
    if (error == EACCES || error == EPERM)
        return SmallFileProblem::noReadPermission;

    return error == ENOENT || error == ENOTDIR || error == ELOOP ? SmallFileProblem::notFound
                                                                 : SmallFileProblem::unreadable;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

SmallFileProblem readSmallRegularFile (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxSize)
{
    data.reset();
    const auto path = file.getFullPathName();
    struct stat info;

    // stat follows links, so a link to a regular file is read and one to a device is not.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return problemOpening (errno);

    if (const auto problem = checkKindAndSize (info, maxSize); problem != SmallFileProblem::none)
        return problem;

    // Non-blocking, in case a FIFO took the file's place after the check.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return problemOpening (errno);

    auto problem = ::fstat (fd, &info) == 0 ? checkKindAndSize (info, maxSize) : SmallFileProblem::unreadable;

    if (problem == SmallFileProblem::none)
    {
        // Sized from the checked length with a byte to spare, and grown up to one byte
        // past the limit: a file that grew since the check is read whole or refused.
        data.setSize ((size_t) info.st_size + 1);
        size_t total = 0;

        for (;;)
        {
            if (total == data.getSize())
            {
                if ((juce::int64) total > maxSize)
                    break;

                data.setSize ((size_t) juce::jmin ((juce::int64) total * 2, maxSize + 1));
            }

            const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

            if (n == 0)
                break;

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                problem = SmallFileProblem::unreadable;
                break;
            }

            total += (size_t) n;
        }

        if (problem == SmallFileProblem::none && (juce::int64) total > maxSize)
            problem = SmallFileProblem::tooLarge;

        data.setSize (problem == SmallFileProblem::none ? total : 0);
    }

    ::close (fd);
    return problem;
}
#endif
} // namespace quillfern
