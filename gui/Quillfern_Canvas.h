#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/TrailHistory.h"

#include <array>

namespace quillfern
{
// Points per trail; the canvas copies the processor's trails one to one.
inline constexpr int kCanvasTrailLength = 8192;
static_assert (kCanvasTrailLength == kTrailLength, "canvas and processor trails differ in length");

// Draws the recent path of the modulation generator from the owner's copy of
// its trails: index kCanvasTrailLength - 1 is the newest point. X runs left to
// right, Z bottom to top and Y tints the line from dark red to yellow.
class Quillfern_Canvas : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    using Trail = std::array<float, kCanvasTrailLength>;

    Quillfern_Canvas();
    ~Quillfern_Canvas() override;

    void paint (juce::Graphics& g) override;

    /** Takes a newer trail and repaints only where its picture differs from the one shown. */
    void showTrail (const Trail& x, const Trail& y, const Trail& z);

    /** Where, in this component's coordinates, the picture of the given trail differs from
        that of the trail held now: the whole canvas when the given one does not carry the
        held one on by some points.
    */
    juce::RectangleList<int> getChangedArea (const Trail& x, const Trail& y, const Trail& z) const;

    // The trail shown. An owner that writes it directly repaints the whole canvas: a paint
    // brings the whole picture up to date but shows only what it was asked for. The point
    // (0.5, 0, 0.5) marks an empty slot.
    Trail trailX, trailY, trailZ;

private:
    // Takes the trail shown into the layer, drawn again within the given areas of it.
    void redrawLayer (const juce::RectangleList<int>& areas, float scale);

    // Composites the part within clip of one segment of the given half thickness (device
    // pixels) into the layer.
    void fillSegment (const juce::Image::BitmapData& pixels,
                      juce::Rectangle<int> clip,
                      juce::Point<float> start,
                      juce::Point<float> end,
                      float halfThickness,
                      juce::Colour colour);

    // The picture at device resolution, and the trail and scale it holds.
    juce::Image layer;
    Trail layerX, layerY, layerZ;
    float layerScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Canvas)
};
} // namespace quillfern
