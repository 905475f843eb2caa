#include "presets/RevealInFileManager.h"

#if JUCE_LINUX || JUCE_BSD
    #include <cerrno>
    #include <cstdlib>
    #include <csignal>
    #include <fcntl.h>
    #include <spawn.h>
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
    // other threads only async-signal-safe calls are allowed. The intermediate starts the
    // opener with posix_spawn, which runs no fork handlers that could wait on a lock held
    // by one of the host's threads, and reports a failed exec.
    const std::string programText = program.toStdString();
    const std::string folderText = folder.getFullPathName().toStdString();
    char* const arguments[] = { const_cast<char*> (programText.c_str()), const_cast<char*> (folderText.c_str()), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    #if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The host's audio devices and files must not stay open in a file manager.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    #endif

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    // Neither the host's blocked signals nor the ones it ignores reach the opener.
    sigset_t noSignals, ignoredByHosts;
    sigemptyset (&noSignals);
    sigemptyset (&ignoredByHosts);

    for (auto signal : { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM })
        sigaddset (&ignoredByHosts, signal);

    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setsigdefault (&attributes, &ignoredByHosts);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const auto intermediate = ::fork();

    if (intermediate == 0)
    {
        pid_t opener = 0;
        ::_exit (posix_spawn (&opener, arguments[0], &actions, &attributes, arguments, environ) == 0 ? 0 : 1);
    }

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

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
