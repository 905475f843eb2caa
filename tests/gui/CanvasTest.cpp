#include "GuiTestSupport.h"

#include "gui/Quillfern_Canvas.h"

using namespace quillfern;
using namespace quillfern::test;

static_assert (kCanvasTrailLength == kTrailLength, "the canvas copies the processor's trails one to one");

namespace
{
// A 64-pixel canvas: z = 1 - 10.5 / 64 puts a segment's centre line on the
// middle of pixel row 10, so a 1-pixel horizontal segment covers that row fully.
constexpr float kRow10 = 1.0f - 10.5f / 64.0f;

// GoogleTest builds a new fixture for each test, so each begins with a fresh canvas. setPoint only
// writes to the arrays; the next render picks the values up.
class CanvasTest : public ::testing::Test
{
protected:
    CanvasTest() { canvas.setSize (64, 64); }

    void setPoint (int index, float x, float y, float z)
    {
        canvas.trailX[(size_t) index] = x;
        canvas.trailY[(size_t) index] = y;
        canvas.trailZ[(size_t) index] = z;
    }

    Quillfern_Canvas canvas;
};

// The last slot is the newest, so points at kNewest - 1 and kNewest make exactly one segment.
constexpr int kNewest = kCanvasTrailLength - 1;
} // namespace

TEST_F (CanvasTest, FreshCanvasDrawsNothing)
{
    EXPECT_TRUE (isEmpty (renderImage (canvas)));
}

TEST_F (CanvasTest, SegmentColourFollowsTheNewerPointsY)
{
    // Red stays at 0xd9, green is 200y + 27 and blue 50y + 46: y = 1 gives 227 and 96, or e3 and
    // 60. The first two cases swap the y of both ends, so taking the colour from the older point
    // would give the other case's result.
    const struct
    {
        float newerY, olderY;
        juce::uint32 expected;
    } cases[] { { 1.0f, 0.0f, 0xffd9e360 }, { 0.0f, 1.0f, 0xffd91b2e }, { 0.5f, 0.0f, 0xffd97f47 } };

    for (const auto& c : cases)
    {
        setPoint (kNewest - 1, 0.25f, c.olderY, kRow10);
        setPoint (kNewest, 0.75f, c.newerY, kRow10);
        const auto image = renderImage (canvas);

        EXPECT_EQ (image.getPixelAt (32, 10).getARGB(), c.expected) << c.newerY;
        EXPECT_EQ (image.getPixelAt (32, 12).getAlpha(), 0) << c.newerY; // 1 pixel thick
        EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0) << c.newerY;  // between the two points only
    }
}

TEST_F (CanvasTest, AxesRunXLeftToRightAndZBottomToTop)
{
    setPoint (kNewest - 1, 0.125f, 0.5f, 0.125f);
    setPoint (kNewest, 0.125f, 0.5f, 0.375f); // a vertical segment at x 8, from y 56 up to y 40
    const auto image = renderImage (canvas);

    EXPECT_GT (image.getPixelAt (8, 48).getAlpha(), 100);
    // The two empty pixels are the mirror images of the drawn one: (8, 16) would be covered if z
    // ran downwards, (56, 48) if x ran from right to left.
    EXPECT_EQ (image.getPixelAt (8, 16).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (56, 48).getAlpha(), 0);
}

TEST_F (CanvasTest, PartlyFilledTrailDrawsOnlyBetweenRealPoints)
{
    // The newest 40 points lie on row 10; the older slots, and one slot in the
    // middle, still hold the rest point at the canvas centre.
    for (int i = 0; i < 40; ++i)
        setPoint (kNewest - 39 + i, 0.1f + 0.02f * (float) i, 1.0f, kRow10);

    // Replaces the point at i = 19 and so removes two segments, the one before it and the one
    // after.
    setPoint (kNewest - 20, 0.5f, 0.0f, 0.5f);
    const auto image = renderImage (canvas);

    int drawnOnRow = 0;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            if (image.getPixelAt (x, y).getAlpha() == 0)
                continue;

            EXPECT_TRUE (y >= 9 && y <= 11) << x << ", " << y; // no line to or from the rest point
            drawnOnRow += y == 10 ? 1 : 0;
        }

    // The points run from x = 6.4 to 56.3 pixels, and the gap takes about 2.6 of that, so more
    // than 40 pixels of the row remain.
    EXPECT_GT (drawnOnRow, 40);
    // The gap reaches from 29.4 to 32 pixels; this looks at pixel 31, which lies wholly inside it.
    EXPECT_EQ (image.getPixelAt ((int) ((0.1f + 0.02f * 19.5f) * 64.0f), 10).getAlpha(), 0); // the gap
}

TEST_F (CanvasTest, APathAtRestDrawsADotWhereItRests)
{
    // A path wound down onto a fixed point repeats that point: its segments have no length.
    for (int i = 0; i < 100; ++i)
        setPoint (kNewest - 99 + i, 20.5f / 64.0f, 1.0f, kRow10);

    const auto image = renderImage (canvas);

    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xffd9e360u);
    EXPECT_EQ (image.getPixelAt (19, 10).getAlpha(), 0); // one line's width, no more
    EXPECT_EQ (image.getPixelAt (21, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 9).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 11).getAlpha(), 0);
}

namespace
{
// The picture as one juce::Path::addLineSegment fill per segment, for comparison.
juce::Image referencePicture (const Quillfern_Canvas& canvas, float scale)
{
    const auto side = juce::roundToInt ((float) canvas.getWidth() * scale);
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto w = (float) canvas.getWidth(), h = (float) canvas.getHeight();

    // A slot counts as rest only when all three coordinates match exactly, so a real point may
    // share one or two of them.
    const auto isRest = [&] (size_t k) { return canvas.trailX[k] == 0.5f && canvas.trailY[k] == 0.0f && canvas.trailZ[k] == 0.5f; };

    // Goes from the oldest segment to the newest, so that newer ones cover older ones where they
    // cross. The canvas has to paint in the same order to match.
    for (size_t i = 0; i + 1 < (size_t) kCanvasTrailLength; ++i)
    {
        if (isRest (i) || isRest (i + 1))
            continue;

        juce::Path segment;
        segment.addLineSegment ({ canvas.trailX[i + 1] * w, (1.0f - canvas.trailZ[i + 1]) * h,
                                  canvas.trailX[i] * w, (1.0f - canvas.trailZ[i]) * h },
                                1.0f);
        const auto y = canvas.trailY[i + 1];
        g.setColour (juce::Colour ((juce::uint8) 0xd9, (juce::uint8) (int) (200.0f * y + 27.0f), (juce::uint8) (int) (50.0f * y + 46.0f)));
        g.fillPath (segment);
    }

    return image;
}
} // namespace

TEST_F (CanvasTest, FullTrailLooksLikeOneFilledPathPerSegment)
{
    canvas.setSize (320, 320);
    render::fillLorenzTrail (canvas.trailX, canvas.trailY, canvas.trailZ, kCanvasTrailLength);

    // At 1.4 the picture is 448 pixels wide and canvas pixels no longer fall on whole image
    // pixels, which tests edges that the other two scales do not produce.
    for (const auto scale : { 1.0f, 2.0f, 1.4f })
    {
        const auto expected = referencePicture (canvas, scale);
        const auto actual = render::renderComponent (canvas, scale, juce::Colour (0xff2a2a2a));
        juce::Image expectedOnBackground (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (expectedOnBackground);
            g.fillAll (juce::Colour (0xff2a2a2a));
            g.drawImageAt (expected, 0, 0);
        }

        ASSERT_EQ (actual.getBounds(), expectedOnBackground.getBounds());
        double totalDifference = 0.0;
        int largest = 0, drawn = 0;

        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto a = actual.getPixelAt (x, y), e = expectedOnBackground.getPixelAt (x, y);
                const auto difference = std::max ({ std::abs (a.getRed() - e.getRed()),
                                                    std::abs (a.getGreen() - e.getGreen()),
                                                    std::abs (a.getBlue() - e.getBlue()) });
                totalDifference += difference;
                largest = std::max (largest, difference);
                drawn += e != juce::Colour (0xff2a2a2a) ? 1 : 0;
            }

        // Averaged over the drawn pixels only, since the bare background matches anyway and would
        // hide a difference in the lines. jmax avoids a division by zero.
        const auto meanOverDrawn = totalDifference / juce::jmax (1, drawn);
        // At least a tenth of the picture has to be covered, or the comparison would say little.
        EXPECT_GT (drawn, actual.getWidth() * actual.getHeight() / 10) << scale;
        // Antialiased edges may differ by a few levels; a wrong width, end or
        // colour shifts whole pixels.
        EXPECT_LT (meanOverDrawn, 5.0) << scale;
        EXPECT_LT (largest, 64) << scale;
    }
}

TEST_F (CanvasTest, SingleSegmentsInEveryDirectionMatchTheirFilledPath)
{
    // The nearly vertical and nearly horizontal ends differ by a single float step, so a slope
    // computed from that difference is enormous without being infinite.
    const struct
    {
        const char* name;
        float x0, z0, x1, z1;
    } cases[] {
        { "vertical", 0.3f, 0.2f, 0.3f, 0.8f },
        { "nearly vertical", 0.3f, 0.02f, 0.30000003f, 0.98f },
        { "horizontal", 0.1f, 0.4f, 0.9f, 0.4f },
        { "nearly horizontal", 0.02f, 0.4f, 0.98f, 0.40000004f },
        { "diagonal", 0.1f, 0.1f, 0.9f, 0.85f },
        { "steep, right to left", 0.7f, 0.05f, 0.62f, 0.95f },
        { "sub-pixel", 0.5f, 0.5f, 0.503f, 0.501f },
        { "along the edge", 0.0f, 0.0f, 1.0f, 0.0f },
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        for (const auto& c : cases)
        {
            // The canvas is shared by all the cases, so the previous segment is cleared first. The
            // y of 0.7 keeps the sub-pixel case, which starts at the canvas centre, from being
            // taken for the rest point.
            canvas.trailX.fill (0.5f);
            canvas.trailY.fill (0.0f);
            canvas.trailZ.fill (0.5f);
            setPoint (kNewest - 1, c.x0, 0.7f, c.z0);
            setPoint (kNewest, c.x1, 0.7f, c.z1);

            const auto expected = referencePicture (canvas, scale);
            const auto actual = render::renderComponent (canvas, scale);
            int expectedCoverage = 0, actualCoverage = 0, largest = 0;

            for (int y = 0; y < actual.getHeight(); ++y)
                for (int x = 0; x < actual.getWidth(); ++x)
                {
                    const int a = actual.getPixelAt (x, y).getAlpha(), e = expected.getPixelAt (x, y).getAlpha();
                    actualCoverage += a;
                    expectedCoverage += e;
                    largest = std::max (largest, std::abs (a - e));
                }

            EXPECT_LT (largest, 80) << c.name << " at " << scale;
            // The extra 255 is one opaque pixel's worth. The sub-pixel segment covers only about a
            // fifth of a pixel at scale 1, where 5 % alone would leave almost no room.
            EXPECT_NEAR (actualCoverage, expectedCoverage, expectedCoverage * 0.05 + 255) << c.name << " at " << scale;
        }
    }
}

namespace
{
// One long path of the attractor, and the trail the processor's history holds after the
// first `pushed` of its points: the newest last, the slots never written at the rest point.
struct LongPath
{
    LongPath() : x (kPathLength), y (kPathLength), z (kPathLength) { render::fillLorenzTrail (x, y, z, kPathLength); }

    void showPushed (Quillfern_Canvas& canvas, int pushed) const
    {
        for (int i = 0; i < kCanvasTrailLength; ++i)
        {
            const auto k = pushed - kCanvasTrailLength + i;
            canvas.trailX[(size_t) i] = k < 0 ? 0.5f : x[(size_t) k];
            canvas.trailY[(size_t) i] = k < 0 ? 0.0f : y[(size_t) k];
            canvas.trailZ[(size_t) i] = k < 0 ? 0.5f : z[(size_t) k];
        }
    }

    static constexpr int kPathLength = 3 * kCanvasTrailLength;
    std::vector<float> x, y, z;
};

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

// The canvas keeps its picture and draws again only where segments left or joined the trail:
// whatever the move, the picture is the one a canvas that never saw the earlier trails draws.
TEST_F (CanvasTest, MovingTrailLooksAsIfDrawnWhole)
{
    const LongPath path;
    const struct
    {
        const char* move;
        int pushed;
    } steps[] {
        { "empty", 0 },
        { "first point", 1 },
        { "first segments", 4 },
        { "partly filled", 700 },
        { "filled", kCanvasTrailLength },
        { "on by 7", kCanvasTrailLength + 7 },
        { "on by 1", kCanvasTrailLength + 8 },
        { "standing still", kCanvasTrailLength + 8 },
        { "on by 66", kCanvasTrailLength + 74 },
        { "on by all but one", 2 * kCanvasTrailLength + 73 },
        { "back to an earlier trail", kCanvasTrailLength + 500 },
        { "on by 9", kCanvasTrailLength + 509 },
    };

    for (const auto scale : { 1.0f, 2.0f, 1.4f })
    {
        Quillfern_Canvas kept;
        kept.setSize (320, 320);

        for (const auto& step : steps)
        {
            path.showPushed (kept, step.pushed);
            Quillfern_Canvas fresh;
            fresh.setSize (320, 320);
            path.showPushed (fresh, step.pushed);

            EXPECT_TRUE (sameImage (render::renderComponent (kept, scale), render::renderComponent (fresh, scale))) << step.move << " at " << scale;
        }

        // A copy taken while the audio thread pushed: the newest point in the oldest slot.
        kept.trailX[0] = 0.9f;
        kept.trailY[0] = 0.9f;
        kept.trailZ[0] = 0.1f;
        Quillfern_Canvas fresh;
        fresh.setSize (320, 320);
        fresh.trailX = kept.trailX;
        fresh.trailY = kept.trailY;
        fresh.trailZ = kept.trailZ;
        EXPECT_TRUE (sameImage (render::renderComponent (kept, scale), render::renderComponent (fresh, scale))) << "torn copy at " << scale;
    }
}

// What showTrail repaints holds every pixel that differs between the two pictures, with the
// canvas where the editor puts it, so that its device pixels start between whole pixels at
// some scales; and for a trail moved on by a frame's points it is a small part of the canvas.
TEST_F (CanvasTest, ChangedAreaHoldsEveryPixelThatChangesAndLittleMore)
{
    const LongPath path;
    const juce::Point<int> origin { 20, 56 };
    const auto canvasArea = 320 * 320;

    const auto picture = [&] (int pushed, float scale) {
        juce::Component window;
        window.setSize (360, 400);
        Quillfern_Canvas shown;
        shown.setBounds (origin.x, origin.y, 320, 320);
        path.showPushed (shown, pushed);
        window.addAndMakeVisible (shown);
        return render::renderComponent (window, scale, juce::Colour (0xff2a2a2a));
    };

    for (const auto scale : { 1.0f, 2.0f, 1.4f, 0.8f })
    {
        for (const auto& [from, to] : { std::pair { kCanvasTrailLength, kCanvasTrailLength + 7 },
                                        std::pair { kCanvasTrailLength + 7, kCanvasTrailLength + 73 },
                                        std::pair { 100, 107 } })
        {
            Quillfern_Canvas older, newer;
            older.setSize (320, 320);
            newer.setSize (320, 320);
            path.showPushed (older, from);
            path.showPushed (newer, to);
            const auto changed = older.getChangedArea (newer.trailX, newer.trailY, newer.trailZ);

            juce::RectangleList<int> onScreen;
            int area = 0;

            for (const auto& r : changed)
            {
                onScreen.add ((r + origin).toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
                area += r.getWidth() * r.getHeight();
            }

            const auto before = picture (from, scale), after = picture (to, scale);
            int differing = 0, outside = 0;

            for (int y = 0; y < before.getHeight(); ++y)
                for (int x = 0; x < before.getWidth(); ++x)
                    if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    {
                        ++differing;
                        outside += onScreen.containsPoint ({ x, y }) ? 0 : 1;
                    }

            const auto name = std::to_string (from) + " to " + std::to_string (to) + " at " + std::to_string (scale);
            EXPECT_GT (differing, 0) << name;
            EXPECT_EQ (outside, 0) << name << ": pixels that change but are not repainted";
            EXPECT_LT (area, to - from < 10 ? canvasArea / 50 : canvasArea / 8) << name;
        }
    }

    Quillfern_Canvas shown;
    shown.setSize (320, 320);
    path.showPushed (shown, kCanvasTrailLength + 3);
    EXPECT_TRUE (shown.getChangedArea (shown.trailX, shown.trailY, shown.trailZ).isEmpty()) << "a trail standing still";

    auto torn = shown.trailX;
    torn[0] = 0.9f;
    EXPECT_EQ (shown.getChangedArea (torn, shown.trailY, shown.trailZ).getBounds(), shown.getLocalBounds()) << "no continuation: all of it";
}
