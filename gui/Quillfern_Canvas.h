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
    Quillfern_Canvas();
    ~Quillfern_Canvas() override;

    void paint (juce::Graphics& g) override;

    // Written directly by the owner, which then repaints. The point
    // (0.5, 0, 0.5) marks an empty slot.
    std::array<float, kCanvasTrailLength> trailX, trailY, trailZ;

private:
    // Composites one segment of the given half thickness (device pixels) into
    // the layer; false when it covers no pixel.
    bool fillSegment (const juce::Image::BitmapData& pixels,
                      juce::Point<float> start,
                      juce::Point<float> end,
                      float halfThickness,
                      juce::Colour colour);

    juce::Image layer;
    juce::Rectangle<int> dirty;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Canvas)
};
} // namespace quillfern
