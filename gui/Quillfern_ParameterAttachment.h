#pragma once

#include "gui/Quillfern_ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quillfern
{
class HeldGestures;

// Binds one widget to one parameter of the tree by ID. An ID that names no
// parameter leaves the attachment unbound, and every call then does nothing.
//
// Every value it sets reaches the host inside a gesture, so a host's undo takes a user's
// action back in one step: gestures nest (only the outermost begin and end reach the host,
// so a key pressed during a drag does not split the drag), a value set while no gesture is
// open comes with a gesture of its own, and one still open when the attachment goes (an
// editor closed during a drag) is ended then.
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
    // Does nothing without an open gesture, so a release whose press never came sends no end.
    void endGesture();
    void resetToDefault();

    bool isInGesture() const noexcept { return gestureDepth > 0; }

    juce::String getParameterID() const;
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    void parameterChangeCallback (float newValue);
    bool isBound() const noexcept { return parameter != nullptr && attachment != nullptr; }
    void setPlainValue (float plainValue);
    void beginParameterGesture();
    void endParameterGesture();

    juce::RangedAudioParameter* parameter = nullptr;
    [[maybe_unused]] juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    HeldGestures* heldGestures = nullptr; // null for a processor that holds none
    Quillfern_ParameterListener* listener = nullptr;
    int gestureDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (Quillfern_ParameterAttachment)
};
} // namespace quillfern
