#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// Receives every change of a bound parameter, always on the message thread.
class Quillfern_ParameterListener
{
public:
    virtual ~Quillfern_ParameterListener() = default;

    // newValue is the plain (denormalised) value, e.g. a choice index.
    virtual void parameterChanged (juce::RangedAudioParameter* parameter, float newValue) = 0;
};
} // namespace quillfern
