#include "OfflineRenderer.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"

#include <cstdio>
#include <cwchar>

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #define WIN32_LEAN_AND_MEAN
    #include <windows.h>
#endif

namespace
{
int fail (const juce::String& message)
{
    const auto line = "orvel-render: " + message + "\n";

#if JUCE_WINDOWS
    // A console shows UTF-8 bytes in its own code page: it gets the characters themselves.
    // A pipe or a file gets UTF-8.
    const auto handle = GetStdHandle (STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;

    if (GetConsoleMode (handle, &mode) != 0)
    {
        const auto* wide = line.toWideCharPointer();
        WriteConsoleW (handle, wide, (DWORD) std::wcslen (wide), &written, nullptr);
        return 1;
    }
#endif

    std::fputs (line.toRawUTF8(), stderr);
    return 1;
}
} // namespace

// Windows hands main() its arguments in the ANSI code page, where a name outside it (夕暮れ,
// or é under another code page) arrives as question marks; wmain() gets them as UTF-16.
#if JUCE_WINDOWS
int wmain (int argc, wchar_t** argv)
#else
int main (int argc, char** argv)
#endif
{
    // The processor's parameter tree needs a message manager, though no loop runs.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
#if JUCE_WINDOWS
        arguments.add (juce::String (argv[i]));
#else
        arguments.add (juce::CharPointer_UTF8 (argv[i]));
#endif

    quillfern::RenderOptions options;
    const auto parseError = quillfern::parseRenderOptions (arguments, options);

    if (parseError.isNotEmpty())
        return fail (parseError);

    if (options.showHelp)
    {
        std::fputs (quillfern::getRenderUsage().toRawUTF8(), stdout);
        return 0;
    }

    if (options.showVersion)
    {
        std::printf ("%s %s\n", quillfern::kProductName.toRawUTF8(), quillfern::kProductVersion.toRawUTF8());
        return 0;
    }

    if (options.listParameters)
    {
        QuillfernTemplateAudioProcessor processor;
        std::fputs (quillfern::describeParameters (processor).toRawUTF8(), stdout);
        return 0;
    }

    quillfern::ProgressBar progressBar;
    quillfern::OfflineRenderer renderer (options);
    const auto error = renderer.render ([&progressBar] (double fraction) { progressBar.update (fraction); });
    progressBar.finish();

    if (error.isNotEmpty())
        return fail (error);

    // A warning only: the file is written, and a script may still want it.
    const auto clipping = renderer.describeClipping();

    if (clipping.isNotEmpty())
        std::fprintf (stderr, "orvel-render: warning: %s\n", clipping.toRawUTF8());

    return 0;
}
