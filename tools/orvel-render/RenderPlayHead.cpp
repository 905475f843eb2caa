#include "RenderPlayHead.h"

namespace quillfern
{
RenderPlayHead::RenderPlayHead (double rate, juce::int64 start, double tempo)
    : sampleRate (rate), startSample (start), bpm (tempo), position (start)
{
}

void RenderPlayHead::setBlockStart (juce::int64 samplesRendered) noexcept
{
    position = startSample + samplesRendered;
}

void RenderPlayHead::setPlaying (bool shouldPlay) noexcept
{
    playing = shouldPlay;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (playing);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);

    if (bpm > 0.0)
    {
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature {});
        info.setPpqPosition ((double) position / sampleRate * bpm / 60.0);
    }

    return info;
}
} // namespace quillfern
