#pragma once

#include "gui/Quillfern_ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quillfern
{
// Binds one widget to one parameter of the tree by ID. An ID that names no
// parameter leaves the attachment unbound, and every call then does nothing.
class Quillfern_ParameterAttachment
{
public:
    Quillfern_ParameterAttachment (juce::AudioProcessorValueTreeState& state, juce::String parameterID);
    ~Quillfern_ParameterAttachment();

    // Stores the listener and, when bound, delivers the current value to it at once.
    void setListener (Quillfern_ParameterListener* newListener);

    // Clamps to 0..1, maps through the parameter's range and snaps to a legal value.
    void setNormalisedValue (float value);
    void setValue (float plainValue);

    void beginGesture();
    void endGesture();
    void resetToDefault();

    juce::String getParameterID() const;
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    void parameterChangeCallback (float newValue);
    bool isBound() const noexcept { return parameter != nullptr && attachment != nullptr; }

    juce::RangedAudioParameter* parameter = nullptr;
    [[maybe_unused]] juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    Quillfern_ParameterListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Quillfern_ParameterAttachment)
};
} // namespace quillfern
