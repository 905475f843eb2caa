#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// A one-line progress bar on the terminal's standard error; silent when that is
// not a terminal, so pipes and log files get no control characters.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    // Fraction done, 0 to 1; redraws only when the shown percentage changes.
    void update (double fraction);
    void finish();

private:
    bool enabled = false;
    bool drawn = false;
    int shownPercent = -1;
};
} // namespace quillfern
