#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
/** Reads a value as a user types it into a parameter: what its value text shows ("2.50 Hz",
    "+50.0 %"), the bare number ("50", "-20"), the number with its unit and no space ("50%"),
    the unit in any case ("2.5 hz"), kHz where the text shows Hz, and a decimal comma. A choice
    parameter also takes a choice's name or its index. On success plainValue holds the plain
    value, not yet clamped to the range; anything else returns false and leaves it alone.
*/
bool parseValueText (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue);
} // namespace quillfern
