#include "ProgressBar.h"

#include <cstdio>

#if JUCE_WINDOWS
    #include <io.h>
    #define isatty _isatty
    #define fileno _fileno
#else
    #include <unistd.h>
#endif

namespace quillfern
{
namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar()
    : enabled (isatty (fileno (stderr)) != 0)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (double fraction)
{
    if (! enabled)
        return;

    const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

    if (percent == shownPercent)
        return;

    shownPercent = percent;
    drawn = true;

    const auto filled = percent * barWidth / 100;
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled);
    std::fprintf (stderr, "\r[%s] %3d%%", bar.toRawUTF8(), percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (! drawn)
        return;

    drawn = false;
    std::fprintf (stderr, "\n");
    std::fflush (stderr);
}
} // namespace quillfern
