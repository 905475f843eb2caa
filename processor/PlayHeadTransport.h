#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/MotionClock.h"

namespace quillfern
{
/** Reads the host's play head once; prefers the position in samples, then in seconds, then
    in quarter notes with the tempo. Without a play head or a position everything is missing.
*/
Transport readTransport (juce::AudioPlayHead* playHead, double sampleRate) noexcept;
} // namespace quillfern
