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

constexpr int kNewest = kCanvasTrailLength - 1;
} // namespace

TEST_F (CanvasTest, FreshCanvasDrawsNothing)
{
    EXPECT_TRUE (isEmpty (renderImage (canvas)));
}

TEST_F (CanvasTest, SegmentColourFollowsTheNewerPointsY)
{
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
    EXPECT_EQ (image.getPixelAt (8, 16).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (56, 48).getAlpha(), 0);
}

TEST_F (CanvasTest, PartlyFilledTrailDrawsOnlyBetweenRealPoints)
{
    // The newest 40 points lie on row 10; the older slots, and one slot in the
    // middle, still hold the rest point at the canvas centre.
    for (int i = 0; i < 40; ++i)
        setPoint (kNewest - 39 + i, 0.1f + 0.02f * (float) i, 1.0f, kRow10);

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

    EXPECT_GT (drawnOnRow, 40);
    EXPECT_EQ (image.getPixelAt ((int) ((0.1f + 0.02f * 19.5f) * 64.0f), 10).getAlpha(), 0); // the gap
}
