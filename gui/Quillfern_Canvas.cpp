#include "gui/Quillfern_Canvas.h"

#include "engine/Lanes.h"
#include "gui/Theme.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace quillfern
{
namespace
{
// The three coordinates of a trail's points.
struct TrailView
{
    const float* x;
    const float* y;
    const float* z;
};

TrailView viewOf (const Quillfern_Canvas::Trail& x, const Quillfern_Canvas::Trail& y, const Quillfern_Canvas::Trail& z) noexcept
{
    return { x.data(), y.data(), z.data() };
}

bool isRestPoint (const TrailView& trail, int i) noexcept
{
    return trail.x[i] == 0.5f && trail.y[i] == 0.0f && trail.z[i] == 0.5f;
}

// Segment i runs from point i + 1 to point i; one that touches an empty slot is not drawn.
bool isDrawn (const TrailView& trail, int i) noexcept
{
    return ! isRestPoint (trail, i + 1) && ! isRestPoint (trail, i);
}

// Bit for bit, so that whatever compares equal here draws the same.
bool samePoints (const TrailView& a, int firstOfA, const TrailView& b, int firstOfB, int count) noexcept
{
    const auto bytes = sizeof (float) * (size_t) count;
    return std::memcmp (a.x + firstOfA, b.x + firstOfB, bytes) == 0 && std::memcmp (a.y + firstOfA, b.y + firstOfB, bytes) == 0
        && std::memcmp (a.z + firstOfA, b.z + firstOfB, bytes) == 0;
}

// How many points the newer trail moved on from the older: the smallest k for which the
// newer's first points are all of the older's but its first k. None when the newer does not
// carry the older on, as when a copy was taken during a push.
std::optional<int> findShift (const TrailView& older, const TrailView& newer) noexcept
{
    constexpr auto newest = kCanvasTrailLength - 1;

    for (int k = 0; k < kCanvasTrailLength; ++k)
        if (samePoints (newer, newest - k, older, newest, 1) && samePoints (newer, 0, older, k, kCanvasTrailLength - k))
            return k;

    return std::nullopt;
}

// Where the points of a trail lie at a scale of the canvas's own size.
struct Placement
{
    float w, h, scale;

    juce::Point<float> operator() (const TrailView& trail, int i) const noexcept
    {
        return { trail.x[i] * w * scale, (1.0f - trail.z[i]) * h * scale };
    }
};

// The pixels a segment from start to end can touch: its ends' box grown by reach, rounded out.
juce::Rectangle<int> segmentBox (juce::Point<float> start, juce::Point<float> end, float reach) noexcept
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (juce::jmin (start.x, end.x) - reach),
                                                     (int) std::floor (juce::jmin (start.y, end.y) - reach),
                                                     (int) std::ceil (juce::jmax (start.x, end.x) + reach),
                                                     (int) std::ceil (juce::jmax (start.y, end.y) + reach));
}

// False when the segment's box (segmentBox) cannot meet the area, told before any rounding:
// most segments lie wholly beside the few areas a moving trail changes.
bool mayReach (juce::Point<float> start, juce::Point<float> end, float reach, juce::Rectangle<float> area) noexcept
{
    return juce::jmax (start.x, end.x) + reach >= area.getX() && juce::jmin (start.x, end.x) - reach <= area.getRight()
        && juce::jmax (start.y, end.y) + reach >= area.getY() && juce::jmin (start.y, end.y) - reach <= area.getBottom();
}

// Adds the boxes of segments first to end - 1, one box per run of them, so that a path that
// crosses the canvas does not mark all that lies between its pieces.
void addSegmentBoxes (juce::RectangleList<int>& boxes, const TrailView& trail, int first, int end, const Placement& at, float reach)
{
    constexpr int runLength = 8;

    for (int run = first; run < end; run += runLength)
    {
        juce::Rectangle<int> box;

        for (int i = run; i < juce::jmin (end, run + runLength); ++i)
            if (isDrawn (trail, i))
                box = box.getUnion (segmentBox (at (trail, i + 1), at (trail, i), reach));

        if (! box.isEmpty())
            boxes.add (box);
    }
}

// Where the pictures of two trails differ, in pixels placed as given, each segment reaching
// as far as given: the segments the older had and the newer no longer has, and those the
// newer added. All of the canvas when the newer does not carry the older on.
juce::RectangleList<int> changedBoxes (const TrailView& older, const TrailView& newer, const Placement& at, float reach, juce::Rectangle<int> canvas)
{
    const auto shift = findShift (older, newer);

    if (! shift.has_value())
        return canvas;

    // The newer's segment i is the older's segment i + shift.
    constexpr auto segments = kCanvasTrailLength - 1;
    const auto moved = juce::jmin (*shift, segments);
    juce::RectangleList<int> boxes;
    addSegmentBoxes (boxes, older, 0, moved, at, reach);
    addSegmentBoxes (boxes, newer, segments - moved, segments, at, reach);
    boxes.clipTo (canvas);
    return boxes;
}

// A repaint in the component's coordinates reaches the screen rounded out to device pixels,
// and the layer's pixels reach it rounded too, through a nearest-pixel resampling where the
// canvas does not start on a whole device pixel: up to two device pixels beyond a segment's
// own box, which this many component pixels cover at any scale from 0.67 on.
constexpr float kRepaintSlack = 3.0f;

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

void Quillfern_Canvas::showTrail (const Trail& x, const Trail& y, const Trail& z)
{
    const auto newer = viewOf (x, y, z);

    if (samePoints (newer, 0, viewOf (trailX, trailY, trailZ), 0, kCanvasTrailLength))
        return;

    const auto changed = getChangedArea (x, y, z);
    trailX = x;
    trailY = y;
    trailZ = z;

    for (const auto& area : changed)
        repaint (area);
}

juce::RectangleList<int> Quillfern_Canvas::getChangedArea (const Trail& x, const Trail& y, const Trail& z) const
{
    const Placement inComponent { (float) getWidth(), (float) getHeight(), 1.0f };
    return changedBoxes (viewOf (trailX, trailY, trailZ), viewOf (x, y, z), inComponent, 0.5f + kRepaintSlack, getLocalBounds());
}

void Quillfern_Canvas::paint (juce::Graphics& g)
{
    // Filling up to 8191 separate one-pixel paths through juce::Graphics costs
    // far more in per-fill overhead than in pixels. The segments are therefore
    // rasterised here, each as the rectangle juce::Path::addLineSegment makes
    // (same ends, colour and thickness), antialiased by its overlap with each
    // pixel and composited one after the other into a layer at device
    // resolution that is drawn once. The layer is kept: as the trail moves on,
    // only where segments left or joined is it drawn again.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Rectangle<int> layerBounds (juce::jmax (1, (int) std::ceil ((float) getWidth() * scale)),
                                            juce::jmax (1, (int) std::ceil ((float) getHeight() * scale)));

    if (layer.getBounds() != layerBounds || scale != layerScale)
    {
        layer = juce::Image (juce::Image::ARGB, layerBounds.getWidth(), layerBounds.getHeight(), true, juce::SoftwareImageType());
        layerScale = scale;
        redrawLayer (layerBounds, scale);
    }
    else
    {
        const Placement onLayer { (float) getWidth(), (float) getHeight(), scale };
        redrawLayer (changedBoxes (viewOf (layerX, layerY, layerZ), viewOf (trailX, trailY, trailZ), onLayer, 0.5f * scale, layerBounds), scale);
    }

    // Drawn whole, so that where the canvas does not start on a whole device pixel the
    // layer's edges, which the resampling softens, are always the canvas's own.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setColour (juce::Colours::black); // full opacity for the layer
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));
}

void Quillfern_Canvas::redrawLayer (const juce::RectangleList<int>& areas, float scale)
{
    layerX = trailX;
    layerY = trailY;
    layerZ = trailZ;

    if (areas.isEmpty())
        return;

    const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);

    for (const auto& area : areas)
        for (int row = area.getY(); row < area.getBottom(); ++row)
            std::memset (pixels.getPixelPointer (area.getX(), row), 0, (size_t) (area.getWidth() * pixels.pixelStride));

    // Every segment that reaches an area is drawn again there, in the trail's order, so each
    // pixel of it ends as a drawing of the whole trail would leave it.
    const TrailView trail = viewOf (trailX, trailY, trailZ);
    const Placement at { (float) getWidth(), (float) getHeight(), scale };
    const auto halfThickness = 0.5f * scale;
    const auto reached = areas.getBounds().toFloat();
    std::vector<juce::Rectangle<float>> reachable;

    for (const auto& area : areas)
        reachable.push_back (area.toFloat());

    for (int i = 0; i < kCanvasTrailLength - 1; ++i)
    {
        if (! isDrawn (trail, i))
            continue;

        const auto start = at (trail, i + 1);
        const auto end = at (trail, i);

        if (! mayReach (start, end, halfThickness, reached))
            continue;

        const auto box = segmentBox (start, end, halfThickness);
        const auto colour = segmentColour (trail.y[i + 1]);

        for (size_t a = 0; a < reachable.size(); ++a)
            if (mayReach (start, end, halfThickness, reachable[a]))
                if (const auto clip = areas.getRectangle ((int) a).getIntersection (box); ! clip.isEmpty())
                    fillSegment (pixels, clip, start, end, halfThickness, colour);
    }
}

void Quillfern_Canvas::fillSegment (const juce::Image::BitmapData& pixels,
                                    juce::Rectangle<int> clip,
                                    juce::Point<float> start,
                                    juce::Point<float> end,
                                    float halfThickness,
                                    juce::Colour colour)
{
    auto delta = end - start;
    auto length = std::hypot (delta.x, delta.y);

    // A path that has come to rest (a low Character winds down onto a fixed point) repeats
    // one point: its segments are drawn as a dot of the line's width, where a line of no
    // length would cover nothing and leave the canvas blank.
    if (! (length > 0.0f))
    {
        start.x -= halfThickness;
        end.x += halfThickness;
        delta = end - start;
        length = 2.0f * halfThickness;
    }

    const juce::Point<float> along { delta.x / length, delta.y / length };
    const juce::Point<float> across { -along.y, along.x };

    const auto reachX = std::abs (across.x) * halfThickness;
    const auto reachY = std::abs (across.y) * halfThickness;
    const auto left = juce::jmax (clip.getX(), (int) std::floor (juce::jmin (start.x, end.x) - reachX));
    const auto right = juce::jmin (clip.getRight(), (int) std::ceil (juce::jmax (start.x, end.x) + reachX));
    const auto top = juce::jmax (clip.getY(), (int) std::floor (juce::jmin (start.y, end.y) - reachY));
    const auto bottom = juce::jmin (clip.getBottom(), (int) std::ceil (juce::jmax (start.y, end.y) + reachY));

    if (left >= right || top >= bottom)
        return;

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
        // The row is padded to whole groups of four where the layer allows; the extra
        // cells get no coverage, and blending nothing leaves them as they are, so a
        // segment changes no pixel outside its box and the clip, whatever was drawn
        // before. The coverage is float lanes; the blend works on the pixels' bytes in
        // 16-bit integer lanes, which Lanes.h (float lanes only) does not have, so it is
        // written in SSE2's own terms.
        if (pixels.pixelStride == 4)
        {
            const lanes::Sse4 rowEnd ((float) xEnd);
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
                const auto cover = lanes::select (xs < rowEnd,
                                                  overlapWithPixel4 (p - halfThickness, p + halfThickness)
                                                      * overlapWithPixel4 (lanes::Sse4 (0.0f) - t, length - t),
                                                  0.0f);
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
}
} // namespace quillfern
