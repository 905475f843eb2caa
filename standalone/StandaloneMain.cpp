// The standalone application's entry point on Linux: it answers --version and --help
// without a display, and says so and exits when there is none, instead of letting
// JUCE's X11 code dereference a display it failed to open.
#include "processor/ProductConstants.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
constexpr int exitNoDisplay = 1;
constexpr int exitUsage = 2;

void printUsage (std::FILE* stream)
{
    std::fprintf (stream,
                  "usage: orvel-v3 [--version | --help]\n"
                  "Runs %s as a program of its own, on the audio interface chosen under its Options button.\n"
                  "  --version   print the product and its version\n"
                  "  --help      print this text\n",
                  quillfern::productText::productName);
}

// JUCE opens libX11 by name at run time, as done here, so the check needs no link to it.
bool canOpenDisplay (const char*& problem)
{
    void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr)
    {
        problem = "libX11.so.6 cannot be loaded";
        return false;
    }

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));
    void* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
    if (display != nullptr && closeDisplay != nullptr)
        closeDisplay (display);
    dlclose (xlib);

    problem = "no X display found (is DISPLAY set?)";
    return display != nullptr;
}
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::printf ("%s %s\n", quillfern::productText::productName, quillfern::productText::productVersion);
            return 0;
        }
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            printUsage (stdout);
            return 0;
        }
        std::fprintf (stderr, "orvel-v3: unknown option %s\n", argv[i]);
        printUsage (stderr);
        return exitUsage;
    }

    const char* problem = nullptr;
    if (! canOpenDisplay (problem))
    {
        std::fprintf (stderr, "orvel-v3: %s\n", problem);
        return exitNoDisplay;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
