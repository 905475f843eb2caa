#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetManager.h"

#include <memory>
#include <optional>
#include <vector>

namespace quillfern
{
/** Two sets of settings, A and B, to compare by ear. The parameters always hold the active
    set; this keeps the other one: its values and the preset it names. Until the other set is
    first used (a switch or a copy) it follows the active one, so both hold the same.

    Switching and copying happen on the message thread; the state calls (createXml and
    restoreFromXml) may come from any thread but the audio thread.
*/
class ABCompare : public juce::ChangeBroadcaster
{
public:
    enum class Slot
    {
        a,
        b
    };

    ABCompare (juce::AudioProcessorValueTreeState& valueTreeState, PresetManager& presetManager);

    Slot getActiveSlot() const;

    static juce::String getSlotName (Slot slot);
    static Slot otherSlot (Slot slot) noexcept { return slot == Slot::a ? Slot::b : Slot::a; }

    /** Keeps the active settings in their slot and loads the other slot's: one gesture per
        parameter that changes, all begun before the first value is set and ended after the
        last, so that a host's undo takes the switch back in one step. The preset bar then
        names the preset the other slot's settings came from.
    */
    void switchSlot();

    /** Makes the other slot a copy of the active settings; the parameters stay as they are. */
    void copyToOtherSlot();

    /** The element the plug-in's state keeps: nothing while A is active and B follows it, so
        such a state is the same as one saved without the compare.
    */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Takes the slot data from a restored state; nullptr (or an element that is not this
        class's) makes A active with B following it. The element comes from outside: only
        known parameters with finite values are read, clamped to 0..1, and anything else in
        it is passed over. The parameters themselves are left alone.
    */
    void restoreFromXml (const juce::XmlElement* element);

    static constexpr const char* stateTag = "Compare";

private:
    struct Settings
    {
        std::vector<float> values; // normalised, in the processor's parameter order
        juce::String presetPath;   // empty: the bar keeps naming the current preset
    };

    Settings captureActiveSettings() const;
    void applyValues (const std::vector<float>& values);

    juce::AudioProcessorValueTreeState& valueTreeState;
    PresetManager& presetManager;

    // Guards the two members below: the editor switches on the message thread while a
    // host may save or restore the state on another.
    juce::CriticalSection lock;
    Slot activeSlot = Slot::a;
    std::optional<Settings> otherSettings; // empty while the other slot follows the active one

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompare)
};
} // namespace quillfern
