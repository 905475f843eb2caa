#include "processor/PlayHeadTransport.h"

#include <cmath>

namespace quillfern
{
Transport readTransport (juce::AudioPlayHead* playHead, double sampleRate) noexcept
{
    Transport transport;

    if (playHead == nullptr)
        return transport;

    const auto info = playHead->getPosition();

    if (! info.hasValue())
        return transport;

    transport.playing = info->getIsPlaying();

    if (const auto bpm = info->getBpm(); bpm.hasValue() && *bpm > 0.0 && std::isfinite (*bpm))
        transport.bpm = *bpm;

    if (const auto signature = info->getTimeSignature())
    {
        transport.numerator = signature->numerator;
        transport.denominator = signature->denominator;
    }

    const auto toSamples = [sampleRate] (double seconds, std::int64_t& samples) {
        if (! std::isfinite (seconds) || std::abs (seconds * sampleRate) > 9.0e18)
            return false;

        samples = (std::int64_t) std::llround (seconds * sampleRate);
        return true;
    };

    if (const auto samples = info->getTimeInSamples())
    {
        transport.position = *samples;
        transport.hasPosition = true;
    }
    else if (const auto seconds = info->getTimeInSeconds())
    {
        transport.hasPosition = toSamples (*seconds, transport.position);
    }
    else if (const auto ppq = info->getPpqPosition(); ppq.hasValue() && transport.bpm > 0.0)
    {
        transport.hasPosition = toSamples (*ppq * 60.0 / transport.bpm, transport.position);
    }

    return transport;
}
} // namespace quillfern
