#pragma once

#include <juce_core/juce_core.h>

#include "engine/SongCheckpointTable.h"

namespace quillfern
{
/** The song checkpoints with the worker thread of low priority that computes them. The
    work is seconds of CPU for every new Speed or seed: on the message thread it would
    stall the editor, and offline renders and some hosts' exports run no message loop at
    all. The worker starts on the first call of start() and is never started while Motion
    stays off Song.
*/
class SongCheckpoints : public SongCheckpointTable,
                        private juce::Thread
{
public:
    explicit SongCheckpoints (const SeedStartPoints& startPoints);
    ~SongCheckpoints() override;

    /** Message thread, while no block runs: prepares the table (see SongCheckpointTable).
        Stops the worker while it does; a worker that ran before runs again afterwards.
    */
    void prepare (const LorenzAttractor& prepared, double sampleRate);

    /** Message thread: starts the worker if it is not running. */
    void start();

private:
    void run() override;
};
} // namespace quillfern
