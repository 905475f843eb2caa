#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quillfern::test
{
/** A transport the test moves by hand, as a host's would move. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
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

    double sampleRate = 48000.0;
    juce::int64 position = 0;
    bool playing = false;
    double bpm = 0.0; // 0: no tempo
};
} // namespace quillfern::test
