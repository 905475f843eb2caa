#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quillfern
{
// The transport of an offline render: playing (or stopped, for a pre-roll) at the song
// position of the block being rendered, with a tempo only when one was asked for.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRate, juce::int64 startSample, double bpm);

    void setBlockStart (juce::int64 samplesRendered) noexcept;
    void setPlaying (bool shouldPlay) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    juce::int64 startSample;
    double bpm; // 0: no tempo
    juce::int64 position = 0;
    bool playing = true;
};
} // namespace quillfern
