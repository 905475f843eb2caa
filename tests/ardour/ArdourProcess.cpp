#include "ArdourProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace quillfern::test
{
namespace
{
// In the child, after fork: its own process group, the environment added, command run.
[[noreturn]] void execute (const juce::StringArray& command, const std::map<juce::String, juce::String>& environment)
{
    for (const auto& [name, value] : environment)
        setenv (name.toRawUTF8(), value.toRawUTF8(), 1);

    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    execvp (argv[0], argv.data());
    _exit (127);
}
} // namespace

ProcessResult runProcess (const juce::StringArray& command,
                          const std::map<juce::String, juce::String>& environment,
                          int timeoutSeconds)
{
    ProcessResult result;
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return result;

    const auto child = fork();

    if (child < 0)
    {
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return result;
    }

    if (child == 0)
    {
        setpgid (0, 0);
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        close (pipeEnds[1]);

        execute (command, environment);
    }

    close (pipeEnds[1]);
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    juce::MemoryOutputStream output;
    char chunk[4096];

    for (;;)
    {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (remaining <= 0)
        {
            result.timedOut = true;
            kill (-child, SIGKILL);
            break;
        }

        pollfd descriptor { pipeEnds[0], POLLIN, 0 };

        if (poll (&descriptor, 1, (int) std::min<long long> (remaining, 1000)) <= 0)
            continue;

        const auto bytes = read (pipeEnds[0], chunk, sizeof (chunk));

        if (bytes <= 0)
            break;

        output.write (chunk, (size_t) bytes);
    }

    close (pipeEnds[0]);

    int status = 0;
    waitpid (child, &status, 0);

    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);

    result.output = output.toString();
    return result;
}

BackgroundProcess::BackgroundProcess (const juce::StringArray& command, const std::map<juce::String, juce::String>& environment,
                                      const juce::File& outputFile)
{
    const auto output = open (outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (output < 0)
        return;

    child = fork();

    if (child == 0)
    {
        setpgid (0, 0);
        dup2 (output, STDOUT_FILENO);
        dup2 (output, STDERR_FILENO);
        close (output);
        execute (command, environment);
    }

    close (output);
}

BackgroundProcess::~BackgroundProcess()
{
    if (child <= 0)
        return;

    kill (-child, SIGKILL);
    waitpid (child, nullptr, 0);
}

bool BackgroundProcess::isRunning()
{
    return child > 0 && waitpid (child, nullptr, WNOHANG) == 0;
}

// The "orvel KEY VALUE" lines the Lua scripts print.
std::map<juce::String, juce::String> parseReport (const juce::String& output)
{
    std::map<juce::String, juce::String> report;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("orvel "))
            report[line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false)] =
                line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false);

    return report;
}

juce::String scanForArdour (const juce::File& scanner, const juce::File& bundle, const juce::File& binary,
                            std::map<juce::String, juce::String> environment, const juce::File& cacheFolder)
{
    environment["LD_LIBRARY_PATH"] = scanner.getParentDirectory().getFullPathName();
    const auto scan = runProcess ({ scanner.getFullPathName(), "-f", bundle.getFullPathName() }, environment, 60);

    if (! scan.succeeded())
        return "VST3 scanner: " + scan.describe() + "\n" + scan.output;

    const auto caches = cacheFolder.findChildFiles (juce::File::findFiles, false, "*.v3i");

    if (caches.size() != 1)
        return "the scanner left " + juce::String (caches.size()) + " cache files\n" + scan.output;

    const auto binaryTime = binary.getLastModificationTime();

    if (caches[0].getLastModificationTime() < binaryTime + juce::RelativeTime::seconds (2.0)
        && ! caches[0].setLastModificationTime (binaryTime + juce::RelativeTime::seconds (2.0)))
        return "cannot date the scanner's cache";

    return {};
}
} // namespace quillfern::test
