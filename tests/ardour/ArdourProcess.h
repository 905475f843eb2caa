#pragma once

// Ardour's programs run as children of the test: its headless Lua runner to the end, its
// GUI in the background while the test watches what it writes.

#include <juce_core/juce_core.h>

#include <map>
#include <sys/types.h>

namespace quillfern::test
{
struct ProcessResult
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;   // when it exited
    int signal = 0;      // when a signal ended it
    juce::String output; // standard output and standard error together

    bool succeeded() const { return started && ! timedOut && signal == 0 && exitCode == 0; }

    juce::String describe() const
    {
        if (! started)
            return "did not start";
        if (timedOut)
            return "timed out";
        if (signal != 0)
            return "died of signal " + juce::String (signal) + " (" + juce::String (strsignal (signal)) + ")";
        return "exit code " + juce::String (exitCode);
    }
};

// Runs command with environment added to the test's own, at most timeoutSeconds, and gives
// what it printed. juce::ChildProcess reports a child killed by a signal as exit code 0, which
// would hide exactly the crash these tests watch for.
ProcessResult runProcess (const juce::StringArray& command, const std::map<juce::String, juce::String>& environment,
                          int timeoutSeconds);

// A child left running, its output going to a file, in a process group of its own so that
// stopping it stops everything it started.
class BackgroundProcess
{
public:
    BackgroundProcess (const juce::StringArray& command, const std::map<juce::String, juce::String>& environment,
                       const juce::File& outputFile);
    ~BackgroundProcess();

    bool started() const { return child > 0; }
    bool isRunning();

private:
    pid_t child = -1;
    JUCE_DECLARE_NON_COPYABLE (BackgroundProcess)
};

// Ardour's VST3 scanner run on bundle, whose binary is binary. Ardour's Lua runner and GUI only
// read the scanner's cache (in cacheFolder), and take a bundle whose shared object is as new as
// the cache file (to the second) as not scanned: the cache is made newer. Empty when it worked,
// otherwise what went wrong.
juce::String scanForArdour (const juce::File& scanner, const juce::File& bundle, const juce::File& binary,
                            std::map<juce::String, juce::String> environment, const juce::File& cacheFolder);

// The "orvel KEY VALUE" lines the Lua scripts print.
std::map<juce::String, juce::String> parseReport (const juce::String& output);
} // namespace quillfern::test
