#include "clap/ClapPlayHead.h"

#include <clap/fixedpoint.h>

#include <cmath>

namespace quillfern
{
void ClapPlayHead::setTransport (const clap_event_transport_t* transport, double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    hasTransport = transport != nullptr;
    transportOffset = 0;
    pieceOffset = 0;

    if (transport != nullptr)
        current = *transport;
}

void ClapPlayHead::setTransportAt (const clap_event_transport_t& transport, std::uint32_t offset) noexcept
{
    current = transport;
    hasTransport = true;
    transportOffset = offset;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto flags = current.flags;
    const auto has = [flags] (std::uint32_t flag) { return (flags & flag) != 0; };
    // A stopped transport stays where it is for the whole block, as the host reports it.
    const auto elapsed = has (CLAP_TRANSPORT_IS_PLAYING) && pieceOffset >= transportOffset ? (double) (pieceOffset - transportOffset) : 0.0;
    const auto tempo = has (CLAP_TRANSPORT_HAS_TEMPO) && current.tempo > 0.0 && std::isfinite (current.tempo) ? current.tempo : 0.0;

    PositionInfo info;
    info.setIsPlaying (has (CLAP_TRANSPORT_IS_PLAYING));
    info.setIsRecording (has (CLAP_TRANSPORT_IS_RECORDING));
    info.setIsLooping (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE));

    if (tempo > 0.0)
        info.setBpm (tempo);

    if (has (CLAP_TRANSPORT_HAS_TIME_SIGNATURE))
        info.setTimeSignature (TimeSignature { current.tsig_num, current.tsig_denom });

    if (has (CLAP_TRANSPORT_HAS_SECONDS_TIMELINE))
    {
        // The host counts in samples and hands over seconds: the nearest sample is its count.
        const auto seconds = (double) current.song_pos_seconds / (double) CLAP_SECTIME_FACTOR;
        const auto samples = std::llround (seconds * rate) + (juce::int64) elapsed;
        info.setTimeInSamples (juce::jmax ((juce::int64) 0, samples));
        info.setTimeInSeconds ((double) *info.getTimeInSamples() / rate);
    }

    if (has (CLAP_TRANSPORT_HAS_BEATS_TIMELINE))
    {
        const auto beats = (double) current.song_pos_beats / (double) CLAP_BEATTIME_FACTOR;
        info.setPpqPosition (beats + elapsed / rate * tempo / 60.0);
        info.setPpqPositionOfLastBarStart ((double) current.bar_start / (double) CLAP_BEATTIME_FACTOR);

        if (has (CLAP_TRANSPORT_IS_LOOP_ACTIVE))
            info.setLoopPoints (LoopPoints { (double) current.loop_start_beats / (double) CLAP_BEATTIME_FACTOR,
                                             (double) current.loop_end_beats / (double) CLAP_BEATTIME_FACTOR });
    }

    return info;
}
} // namespace quillfern
