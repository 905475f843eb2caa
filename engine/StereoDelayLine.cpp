#include "engine/StereoDelayLine.h"

namespace quillfern
{
void StereoDelayLine::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    capacity = (int) (sampleRate * maxDelaySeconds);

    // Fresh storage each time; the old rings are released here, never on the audio thread.
    std::vector<float> (std::size_t (capacity), 0.0f).swap (bufferLeft);
    std::vector<float> (std::size_t (capacity), 0.0f).swap (bufferRight);
    writeIndex = 0;
}
} // namespace quillfern
