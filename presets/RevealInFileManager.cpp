#include "presets/RevealInFileManager.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdlib>
 #include <fcntl.h>
 #include <string>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace quillfern
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
bool isExecutableFile (const juce::String& path)
{
    struct stat info;
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.toRawUTF8(), X_OK) == 0;
}

// Where execvp would find the program, or empty.
juce::String findProgram (const juce::String& program)
{
    if (program.containsChar ('/'))
        return isExecutableFile (program) ? program : juce::String();

    const auto* path = std::getenv ("PATH");

    for (auto folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        const auto candidate = (folder.isEmpty() ? juce::String (".") : folder) + "/" + program;

        if (isExecutableFile (candidate))
            return candidate;
    }

    return {};
}
} // namespace

juce::String startFolderOpener (const juce::File& folder, const juce::String& openerProgram)
{
    if (! folder.isDirectory())
        return "the folder does not exist";

    const auto program = findProgram (openerProgram);

    if (program.isEmpty())
        return "the program \"" + openerProgram + "\" was not found";

    // Everything the children need is made before forking: after fork() in a process with
    // other threads only async-signal-safe calls are allowed.
    const std::string programText = program.toStdString();
    const std::string folderText = folder.getFullPathName().toStdString();
    char* const arguments[] = { const_cast<char*> (programText.c_str()), const_cast<char*> (folderText.c_str()), nullptr };
    const auto nullDevice = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

    const auto intermediate = ::fork();

    if (intermediate == 0)
    {
        if (::fork() == 0)
        {
            ::setsid();

            if (nullDevice >= 0)
                for (int stream = 0; stream < 3; ++stream)
                    ::dup2 (nullDevice, stream);

            // The host's audio devices and files must not stay open in a file manager.
            if (::close_range (3, ~0u, 0) != 0)
                for (int fd = 3; fd < 1024; ++fd)
                    ::close (fd);

            ::execv (arguments[0], arguments);
            ::_exit (127);
        }

        ::_exit (0);
    }

    if (nullDevice >= 0)
        ::close (nullDevice);

    if (intermediate < 0)
        return "the program could not be started";

    // The intermediate process exits straight after its fork, so this wait is short.
    int status = 0;

    while (::waitpid (intermediate, &status, 0) < 0)
        if (errno != EINTR)
            return {}; // a host that ignores SIGCHLD has it reaped already

    return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? juce::String() : juce::String ("the program could not be started");
}
#endif

juce::String revealInFileManager (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    const auto problem = startFolderOpener (folder, "xdg-open");

    if (problem.contains ("not found"))
        return problem + " (it comes with the xdg-utils package)";

    return problem;
   #else
    file.revealToUser();
    return {};
   #endif
}
} // namespace quillfern
