#include "OfflineRenderer.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"

#include <cstdio>

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "orvel-render: %s\n", message.toRawUTF8());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree needs a message manager, though no loop runs.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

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
