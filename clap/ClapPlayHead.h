#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <clap/events.h>

namespace quillfern
{
/** The host's transport as JUCE's play head, read by the processor once per block piece.
    Filled as the VST3 wrapper fills its play head from the host's process context: the
    position in samples (from the host's seconds), in quarter notes, tempo, time signature,
    bar start, loop and playing. A piece that starts later in the host's block sees the
    position moved on by its offset while the transport plays. Audio thread only.
*/
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    /** The transport at the block's first sample, or null when the host runs freely. */
    void setTransport (const clap_event_transport_t* transport, double sampleRate) noexcept;

    /** The transport changes at offset samples into the block (a transport event). */
    void setTransportAt (const clap_event_transport_t& transport, std::uint32_t offset) noexcept;

    /** Where in the block the piece being processed starts. */
    void setOffset (std::uint32_t offset) noexcept { pieceOffset = offset; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t current {};
    bool hasTransport = false;
    double rate = 44100.0;
    std::uint32_t transportOffset = 0; // the sample of the block that current describes
    std::uint32_t pieceOffset = 0;
};
} // namespace quillfern
