#include "processor/SongCheckpoints.h"

namespace quillfern
{
SongCheckpoints::SongCheckpoints (const SeedStartPoints& points)
    : SongCheckpointTable (points),
      juce::Thread ("Orvel song checkpoints")
{
}

SongCheckpoints::~SongCheckpoints()
{
    stopThread (-1);
}

void SongCheckpoints::prepare (const LorenzAttractor& prepared, double sampleRate)
{
    const auto wasRunning = isThreadRunning();
    stopThread (-1);
    setWorkerPresent (false);

    SongCheckpointTable::prepare (prepared, sampleRate);

    if (wasRunning)
        start();
}

void SongCheckpoints::start()
{
    if (! isThreadRunning())
    {
        // Before the thread runs: an offline block may count on it at once.
        setWorkerPresent (true);

        // The lowest class there is (SCHED_IDLE on Linux, where JUCE's low is the normal
        // class): the worker takes only time that nothing else wants.
        if (! startThread (juce::Thread::Priority::background))
            setWorkerPresent (false);
    }
}

void SongCheckpoints::run()
{
    const std::function<bool()> shouldStop = [this] { return threadShouldExit(); };
    std::uint64_t done = 0;

    while (! threadShouldExit())
    {
        const auto word = pendingRequest();

        if (word == 0 || word == done)
        {
            wait (20);
            continue;
        }

        if (compute (word, shouldStop))
            done = word;
    }
}
} // namespace quillfern
