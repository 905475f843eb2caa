#pragma once

#include "gui/Quillfern_SliderBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quillfern
{
// The effect family's slider: the value is a bar growing along the track from where the
// parameter is 0 (the centre for a bipolar depth, the left end for Mix, 0 dB for Output).
// The pointer maps to the whole width. A depth resets to 0, which means no modulation,
// whatever its default; other parameters reset to their default.
class Quillfern_ModSlider : public Quillfern_SliderBase
{
public:
    enum class Reset
    {
        toZero,
        toDefault
    };

    Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID, Reset resetTo = Reset::toZero);
    ~Quillfern_ModSlider() override;

    void paint (juce::Graphics& g) override;

    /** Shows where the modulation holds the stage now, as a tick across the track in the
        slider's colour; an empty value hides it. The amount, -1 to 1 and clamped there, is a
        depth stage's source x depth x Intensity (for the filter and pan stages their
        position itself) on the depth's own scale: 0 at the centre, -1 and 1 at the track's
        ends. So the tick swings between the depth and its mirror image as the source
        does, reaching the bar's end when the source and Intensity are at full; at depth 0
        it stays at the centre, on the bar's stub. A non-finite amount hides it. Only the
        tick's old and new areas are repainted, and nothing when it stays on its pixels.
    */
    void setLiveMarker (std::optional<float> amount);
    std::optional<float> getLiveMarker() const noexcept { return liveMarker; }

    /** The pixels the tick covers now (antialiasing included); empty while it is hidden. */
    juce::Rectangle<int> getLiveMarkerArea() const;

private:
    float positionToValue (float x) const override;
    juce::Rectangle<int> getValueTextArea() const override;
    void resetValue() override;
    juce::Rectangle<float> getLiveMarkerBounds() const;

    Reset reset;
    float origin = 0.5f; // the normalised position of 0, where the bar starts
    std::optional<float> liveMarker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ModSlider)
};
} // namespace quillfern
