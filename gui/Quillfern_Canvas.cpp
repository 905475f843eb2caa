#include "gui/Quillfern_Canvas.h"

#include "engine/Lanes.h"
#include "gui/Theme.h"

#include <cmath>
#include <cstring>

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

#if QUILLFERN_LANES_SSE2
// Four lanes of overlapWithPixel.
inline lanes::Sse4 overlapWithPixel4 (lanes::Sse4 low, lanes::Sse4 high) noexcept
{
    return lanes::maximumOf (0.0f, lanes::minimumOf (high, 0.5f) - lanes::maximumOf (low, -0.5f));
}

// Every segment colour is opaque, so the source alpha is always 255.
constexpr int source255 = 255;
#endif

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
    {
        const juce::Image::BitmapData pixels (layer, dirty.getX(), dirty.getY(), dirty.getWidth(), dirty.getHeight(),
                                              juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < pixels.height; ++row)
            std::memset (pixels.getLinePointer (row), 0, (size_t) (pixels.width * pixels.pixelStride));
    }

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

    // A pixel can be touched only when its centre lies within this margin of
    // the rectangle (half the pixel's diagonal).
    constexpr float margin = 0.7072f;
    const auto inverseAcrossX = across.x != 0.0f ? 1.0f / across.x : 0.0f;
    const auto inverseAlongX = along.x != 0.0f ? 1.0f / along.x : 0.0f;

    for (int y = top; y < bottom; ++y)
    {
        // Along the row, p (across the segment) and t (along it) are linear in x:
        // narrow the row to the columns where both can be in range.
        const auto dy = (float) y + 0.5f - start.y;
        const auto p0 = (0.5f - start.x) * across.x + dy * across.y;
        const auto t0 = (0.5f - start.x) * along.x + dy * along.y;
        auto first = left, last = right;

        const auto lowest = (float) left - 1.0f, highest = (float) right + 1.0f;
        const auto narrow = [&first, &last, lowest, highest] (float value, float slope, float inverseSlope, float low, float high) {
            if (slope == 0.0f)
            {
                if (value < low || value > high)
                    last = first - 1;
                return;
            }

            // Truncation is enough here: first is clamped to the non-negative
            // left edge anyway, and last may safely overshoot by a column.
            const auto a = juce::jlimit (lowest, highest, (low - value) * inverseSlope);
            const auto b = juce::jlimit (lowest, highest, (high - value) * inverseSlope);
            first = juce::jmax (first, (int) juce::jmin (a, b));
            last = juce::jmin (last, (int) juce::jmax (a, b) + 2);
        };

        narrow (p0, across.x, inverseAcrossX, -halfThickness - margin, halfThickness + margin);
        narrow (t0, along.x, inverseAlongX, -margin, length + margin);

        const auto xBegin = first;
        auto xEnd = last;

        if (xBegin >= xEnd)
            continue;

        auto* bytes = pixels.getPixelPointer (xBegin, y);

        auto x = xBegin;

#if QUILLFERN_LANES_SSE2
        // Four pixels at a time, with the same arithmetic as juce::PixelARGB::blend.
        // The row is padded to whole groups of four where the layer allows: the
        // extra cells have no coverage, and blending nothing leaves them as they are.
        // The coverage is float lanes; the blend works on the pixels' bytes in 16-bit
        // integer lanes, which Lanes.h (float lanes only) does not have, so it is written
        // in SSE2's own terms.
        if (pixels.pixelStride == 4)
        {
            const auto padded = xBegin + ((xEnd - xBegin + 3) & ~3);

            if (padded <= pixels.width)
                xEnd = padded;

            const auto sourceWide = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) source.getNativeARGB()), _mm_setzero_si128());
            const lanes::Sse4 offsets = _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f);

            for (; x + 4 <= xEnd; x += 4, bytes += 16)
            {
                const auto xs = lanes::Sse4 ((float) x) + offsets;
                const auto t = lanes::Sse4 (t0) + xs * along.x;
                const auto p = lanes::Sse4 (p0) + xs * across.x;
                const auto cover = overlapWithPixel4 (p - halfThickness, p + halfThickness)
                    * overlapWithPixel4 (lanes::Sse4 (0.0f) - t, length - t);
                const auto levels = _mm_cvttps_epi32 ((cover * 256.0f + 0.5f).value);
                const auto levels16 = _mm_packs_epi32 (levels, levels);
                const auto pairs = _mm_unpacklo_epi16 (levels16, levels16);
                auto* target = reinterpret_cast<__m128i*> (bytes);
                const auto destination = _mm_loadu_si128 (target);

                const auto blendPair = [&sourceWide] (__m128i dest, __m128i level) {
                    const auto src = _mm_srli_epi16 (_mm_mullo_epi16 (sourceWide, level), 8);
                    const auto srcAlpha = _mm_srli_epi16 (_mm_mullo_epi16 (level, _mm_set1_epi16 ((short) source255)), 8);
                    const auto inverse = _mm_sub_epi16 (_mm_set1_epi16 (256), srcAlpha);
                    return _mm_add_epi16 (src, _mm_srli_epi16 (_mm_mullo_epi16 (dest, inverse), 8));
                };

                const auto low = blendPair (_mm_unpacklo_epi8 (destination, _mm_setzero_si128()), _mm_unpacklo_epi32 (pairs, pairs));
                const auto high = blendPair (_mm_unpackhi_epi8 (destination, _mm_setzero_si128()), _mm_unpackhi_epi32 (pairs, pairs));
                _mm_storeu_si128 (target, _mm_packus_epi16 (low, high));
            }
        }
#endif

        for (; x < xEnd; ++x, bytes += 4)
        {
            // Pixel centre in the segment's own frame: t along it from the start,
            // p across it from its centre line.
            const auto t = t0 + (float) x * along.x;
            const auto p = p0 + (float) x * across.x;
            const auto cover = overlapWithPixel (p - halfThickness, p + halfThickness)
                * overlapWithPixel (-t, length - t);

            // Blending with a level of 0 leaves the pixel and 256 writes the
            // colour itself, so every cell takes the same branch-free path.
            reinterpret_cast<juce::PixelARGB*> (bytes)->blend (source, (juce::uint32) (cover * 256.0f + 0.5f));
        }
    }

    // The four-pixel path may blend up to three columns past the segment's box; they
    // belong to the drawn area so that the next frame clears them too.
    const auto drawnRight = juce::jmin (right + 3, pixels.width);
    dirty = dirty.getUnion ({ left, top, drawnRight - left, bottom - top });
    return true;
}
} // namespace quillfern
