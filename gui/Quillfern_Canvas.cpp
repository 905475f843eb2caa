#include "gui/Quillfern_Canvas.h"

#include "gui/Theme.h"

namespace quillfern
{
namespace
{
bool isRestPoint (float x, float y, float z) noexcept
{
    return x == 0.5f && y == 0.0f && z == 0.5f;
}

juce::Colour segmentColour (float y) noexcept
{
    const auto green = (juce::uint8) ((int) (200.0f * y + 27.0f) & 0xff);
    const auto blue = (juce::uint8) ((int) (50.0f * y + 46.0f) & 0xff);
    return juce::Colour ((juce::uint8) 0xd9, green, blue);
}
} // namespace

Quillfern_Canvas::Quillfern_Canvas()
{
    setColour (connectorColourId, Colours::red);
    setColour (connectorDimColourId, Colours::blue);
    trailX.fill (0.5f);
    trailY.fill (0.0f);
    trailZ.fill (0.5f);
}

Quillfern_Canvas::~Quillfern_Canvas() = default;

void Quillfern_Canvas::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (int i = 0; i < kCanvasTrailLength - 1; ++i)
    {
        const auto j = i + 1;

        if (isRestPoint (trailX[(size_t) j], trailY[(size_t) j], trailZ[(size_t) j])
            || isRestPoint (trailX[(size_t) i], trailY[(size_t) i], trailZ[(size_t) i]))
            continue;

        juce::Path segment;
        segment.addLineSegment ({ trailX[(size_t) j] * w, (1.0f - trailZ[(size_t) j]) * h,
                                  trailX[(size_t) i] * w, (1.0f - trailZ[(size_t) i]) * h },
                                1.0f);
        g.setColour (segmentColour (trailY[(size_t) j]));
        g.fillPath (segment);
    }
}
} // namespace quillfern
