#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace quillfern
{
/** Keeps a parameter's change gesture open a while after the action that made it has ended.
    Hosts write automation in Touch and Latch only while a gesture is open, and while the
    transport rolls they take the value only every few tens of milliseconds (Ardour 7 every
    30 ms, from a thread of its own): a click's gesture, begun and ended at once, is then never
    sampled, and the lane's own value comes back at once. Held for holdMilliseconds, a click
    lands on the lane as a short drag does. Another action on the parameter within the hold
    goes on in the same gesture. With the transport stopped hosts write the value as it comes,
    and a gesture ends at once. Message thread only.
*/
class HeldGestures : private juce::Timer
{
public:
    static constexpr juce::uint32 holdMilliseconds = 250;

    /** hostIsPlaying: whether the host's transport rolled in the last block (written by the
        audio thread). */
    explicit HeldGestures (const std::atomic<bool>& hostIsPlaying);
    ~HeldGestures() override;

    void begin (juce::AudioProcessorParameter& parameter);
    void end (juce::AudioProcessorParameter& parameter);

    /** Ends every held gesture now (a host that takes the state back, the plug-in going). */
    void endAll();

    bool isHeld (const juce::AudioProcessorParameter& parameter) const;

private:
    void timerCallback() override;

    struct Held
    {
        juce::AudioProcessorParameter* parameter;
        juce::uint32 endsAt;
    };

    const std::atomic<bool>& hostIsPlaying;
    std::vector<Held> held;

    JUCE_DECLARE_NON_COPYABLE (HeldGestures)
};

/** The processor's held gestures, or null for a processor that keeps none (then gestures
    begin and end at once, as JUCE's own).
*/
HeldGestures* heldGesturesOf (juce::AudioProcessor& processor);

/** A gesture begun or ended through the processor's held gestures when it has them. */
void beginGesture (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);
void endGesture (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter);
} // namespace quillfern
