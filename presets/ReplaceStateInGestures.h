#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// Replaces the parameter tree's state as a user's edit: a gesture begins on every parameter
// whose value the new state changes, the state is replaced, and then every one of them ends,
// so a host that groups gestures takes the whole change back in one undo step. A parameter
// the new state leaves as it is sees no gesture. For a load the user asked for; a change the
// host made (a program change, a restore) goes through replaceState alone.
void replaceStateInGestures (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& newState);
} // namespace quillfern
