#include "gui/Quillfern_Canvas.h"

#include "gui/Theme.h"

#include <cmath>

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

// Length of the overlap of [low, high] with the pixel interval [-0.5, 0.5].
inline float overlapWithPixel (float low, float high) noexcept
{
    return juce::jmax (0.0f, juce::jmin (high, 0.5f) - juce::jmax (low, -0.5f));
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

    // Filling up to 8191 separate one-pixel paths through juce::Graphics costs
    // far more in per-fill overhead than in pixels. The segments are therefore
    // rasterised here, each as the rectangle juce::Path::addLineSegment makes
    // (same ends, colour and thickness), antialiased by its overlap with each
    // pixel and composited one after the other into a layer at device
    // resolution that is drawn once.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto layerWidth = juce::jmax (1, (int) std::ceil (w * scale));
    const auto layerHeight = juce::jmax (1, (int) std::ceil (h * scale));

    if (layer.getWidth() != layerWidth || layer.getHeight() != layerHeight)
        layer = juce::Image (juce::Image::ARGB, layerWidth, layerHeight, true, juce::SoftwareImageType());
    else if (! dirty.isEmpty())
        layer.clear (dirty);

    // Only the part the segments touched is cleared next time and drawn now.
    dirty = {};
    bool drewAnything = false;

    {
        const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);

        for (int i = 0; i < kCanvasTrailLength - 1; ++i)
        {
            const auto j = i + 1;

            if (isRestPoint (trailX[(size_t) j], trailY[(size_t) j], trailZ[(size_t) j])
                || isRestPoint (trailX[(size_t) i], trailY[(size_t) i], trailZ[(size_t) i]))
                continue;

            const juce::Point<float> start { trailX[(size_t) j] * w * scale, (1.0f - trailZ[(size_t) j]) * h * scale };
            const juce::Point<float> end { trailX[(size_t) i] * w * scale, (1.0f - trailZ[(size_t) i]) * h * scale };
            drewAnything = fillSegment (pixels, start, end, 0.5f * scale, segmentColour (trailY[(size_t) j])) || drewAnything;
        }
    }

    if (! drewAnything)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setColour (juce::Colours::black); // full opacity for the layer
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layer.getClippedImage (dirty),
                            juce::AffineTransform::translation ((float) dirty.getX(), (float) dirty.getY()).scaled (1.0f / scale));
}

bool Quillfern_Canvas::fillSegment (const juce::Image::BitmapData& pixels,
                                    juce::Point<float> start,
                                    juce::Point<float> end,
                                    float halfThickness,
                                    juce::Colour colour)
{
    const auto delta = end - start;
    const auto length = std::hypot (delta.x, delta.y);

    if (! (length > 0.0f))
        return false; // a zero-length segment covers nothing, as with addLineSegment

    const juce::Point<float> along { delta.x / length, delta.y / length };
    const juce::Point<float> across { -along.y, along.x };

    const auto reachX = std::abs (across.x) * halfThickness;
    const auto reachY = std::abs (across.y) * halfThickness;
    const auto left = juce::jmax (0, (int) std::floor (juce::jmin (start.x, end.x) - reachX));
    const auto right = juce::jmin (pixels.width, (int) std::ceil (juce::jmax (start.x, end.x) + reachX));
    const auto top = juce::jmax (0, (int) std::floor (juce::jmin (start.y, end.y) - reachY));
    const auto bottom = juce::jmin (pixels.height, (int) std::ceil (juce::jmax (start.y, end.y) + reachY));

    if (left >= right || top >= bottom)
        return false;

    const juce::PixelARGB source (colour.getPixelARGB());

    constexpr int kChunk = 32;

    // A pixel can be touched only when its centre lies within this margin of
    // the rectangle (half the pixel's diagonal).
    constexpr float margin = 0.7072f;

    for (int y = top; y < bottom; ++y)
    {
        // Along the row, p (across the segment) and t (along it) are linear in x:
        // narrow the row to the columns where both can be in range.
        const auto dy = (float) y + 0.5f - start.y;
        const auto p0 = (0.5f - start.x) * across.x + dy * across.y;
        const auto t0 = (0.5f - start.x) * along.x + dy * along.y;
        auto first = (float) left, last = (float) right;

        const auto narrow = [&first, &last] (float value, float slope, float low, float high)
        {
            if (slope == 0.0f)
            {
                if (value < low || value > high)
                    last = first - 1.0f;
                return;
            }

            const auto a = (low - value) / slope, b = (high - value) / slope;
            first = juce::jmax (first, std::floor (juce::jmin (a, b)));
            last = juce::jmin (last, std::ceil (juce::jmax (a, b)) + 1.0f);
        };

        narrow (p0, across.x, -halfThickness - margin, halfThickness + margin);
        narrow (t0, along.x, -margin, length + margin);

        const auto xBegin = juce::jmax (left, (int) first);
        const auto xEnd = juce::jmin (right, (int) last);
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (juce::jmax (0, xBegin), y));

        // Coverage first, in a plain loop the compiler can vectorise, then the blend.
        for (int chunkStart = xBegin; chunkStart < xEnd; chunkStart += kChunk)
        {
            const auto count = juce::jmin (kChunk, xEnd - chunkStart);
            int levels[kChunk];

            for (int k = 0; k < count; ++k)
            {
                // Pixel centre in the segment's own frame: t along it from the
                // start, p across it from its centre line.
                const auto x = (float) (chunkStart + k);
                const auto t = t0 + x * along.x;
                const auto p = p0 + x * across.x;
                const auto cover = overlapWithPixel (p - halfThickness, p + halfThickness)
                                   * overlapWithPixel (-t, length - t);
                levels[k] = (int) (cover * 255.0f + 0.5f);
            }

            for (int k = 0; k < count; ++k, ++pixel)
            {
                if (levels[k] >= 255)
                    *pixel = source; // the colour is opaque
                else if (levels[k] > 0)
                    pixel->blend (source, (juce::uint32) levels[k]);
            }
        }
    }

    dirty = dirty.getUnion ({ left, top, right - left, bottom - top });
    return true;
}
} // namespace quillfern
