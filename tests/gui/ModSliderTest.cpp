#include "GuiTestSupport.h"

#include "gui/Quillfern_ModSlider.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <optional>
#include <vector>

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// Pan depth defaults to +100 %, so a reset to the centre is told apart from a
// reset to the default.
class ModSliderTest : public WidgetTest
{
protected:
    ModSliderTest() { slider.setSize (120, 40); }

    Quillfern_ModSlider slider { processor.valueTreeState, kParameter_PanDepth };
};

constexpr int kTrackRow = 23; // the track fills rows 23 and 24 of a 40-pixel slider
} // namespace

TEST_F (ModSliderTest, BarGrowsFromTheCentreTowardsTheValue)
{
    const struct
    {
        float value;
        std::vector<int> barColumns, trackColumns;
    } cases[] {
        { 0.75f, { 58, 59, 60, 80, 89 }, { 30, 50, 56, 91, 110 } },
        { 0.25f, { 28, 40, 59 }, { 10, 26, 61, 80 } },
        { 0.5f, { 58, 59 }, { 40, 56, 61, 80 } }, // only the 2-pixel stub left of the middle
    };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_PanDepth, c.value);
        const auto image = renderImage (slider);

        for (const auto x : c.barColumns)
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, kTrackRow), Colours::white))
                << c.value << " x " << x << " " << image.getPixelAt (x, kTrackRow).toDisplayString (true);

        for (const auto x : c.trackColumns)
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, kTrackRow), Colours::darkWhite, 4))
                << c.value << " x " << x << " " << image.getPixelAt (x, kTrackRow).toDisplayString (true);
    }
}

TEST_F (ModSliderTest, PressMapsTheWholeWidth)
{
    const struct
    {
        float x, expected;
    } cases[] { { 0.0f, 0.0f }, { -10.0f, 0.0f }, { 60.0f, 0.5f }, { 90.0f, 0.75f }, { 120.0f, 1.0f }, { 200.0f, 1.0f } };

    for (const auto& c : cases)
    {
        click (slider, c.x);
        EXPECT_NEAR (normalised (kParameter_PanDepth), c.expected, 1.0e-5f) << c.x;
    }
}

TEST_F (ModSliderTest, ResetPressGoesToTheCentreNotTheDefaultAndIgnoresItsDrag)
{
    for (const auto& [mods, clicks] : { std::pair { leftButton(), 2 }, std::pair { alt(), 1 } })
    {
        setNormalised (kParameter_PanDepth, 0.9f);
        slider.mouseDown (mouseAt (slider, 10.0f, mods, clicks));
        slider.mouseDrag (mouseAt (slider, 110.0f, mods, clicks));
        slider.mouseUp (mouseAt (slider, 110.0f, mods, clicks));

        EXPECT_EQ (normalised (kParameter_PanDepth), 0.5f);
        EXPECT_EQ (slider.getValue(), 0.5f);
    }
}

TEST_F (ModSliderTest, ShiftDragMovesFinely)
{
    setNormalised (kParameter_PanDepth, 0.5f);
    slider.mouseDown (mouseAt (slider, 10.0f, shift()));
    EXPECT_EQ (normalised (kParameter_PanDepth), 0.5f);

    slider.mouseDrag (mouseAt (slider, 90.0f, shift()));
    slider.mouseDrag (mouseAt (slider, 50.0f, shift()));
    slider.mouseUp (mouseAt (slider, 50.0f, shift()));
    EXPECT_NEAR (normalised (kParameter_PanDepth), 0.5f + 40.0f * 0.000125f, 1.0e-5f);
}

TEST_F (ModSliderTest, WheelStepsAndEditsStayInsideGestures)
{
    setNormalised (kParameter_PanDepth, 0.5f);
    HostRecorder host (parameter (kParameter_PanDepth));

    slider.mouseWheelMove (mouseAt (slider, 10.0f, {}), wheel (0.1f, false));
    EXPECT_NEAR (normalised (kParameter_PanDepth), 0.525f, 1.0e-5f);
    slider.mouseWheelMove (mouseAt (slider, 10.0f, shift()), wheel (0.1f, true));
    EXPECT_NEAR (normalised (kParameter_PanDepth), 0.5225f, 1.0e-5f);

    click (slider, 100.0f);
    click (slider, 100.0f, leftButton(), 2);
    slider.mouseDown (mouseAt (slider, 10.0f, shift()));
    slider.mouseDrag (mouseAt (slider, 300.0f, shift()));
    slider.mouseUp (mouseAt (slider, 300.0f, shift()));

    EXPECT_EQ (host.changes, 5);
    expectChangesInsideGestures (host);
}

TEST_F (ModSliderTest, PresetLoadMovesTheBarAndText)
{
    const auto before = slider.getValueText();
    processor.valueTreeState.getParameter (kParameter_PanDepth)->setValueNotifyingHost (0.25f);

    EXPECT_NEAR (slider.getValue(), 0.25f, 1.0e-5f);
    EXPECT_NE (slider.getValueText(), before);
    EXPECT_EQ (slider.getValueText(), parameter (kParameter_PanDepth).getText (0.25f, 100));
}

// Mix and Output are drawn as the depths are, a bar from where the parameter is 0 (the left
// end for Mix, 0 dB for Output), and reset to their defaults, not to that origin.
TEST_F (ModSliderTest, OutputRowBarsStartAtZeroAndResetToTheDefault)
{
    const struct
    {
        const juce::String& id;
        float plain;
        std::vector<int> barColumns, trackColumns;
        float defaultPlain;
    } cases[] {
        { kParameter_Mix, 50.0f, { 0, 1, 30, 59 }, { 61, 90, 119 }, 100.0f },
        { kParameter_Mix, 0.0f, { 0, 1 }, { 3, 60, 119 }, 100.0f }, // the stub inside the left end
        { kParameter_Output, 12.0f, { 78, 79, 100, 119 }, { 10, 60, 76 }, 0.0f },
        { kParameter_Output, -24.0f, { 0, 40, 79 }, { 81, 100, 119 }, 0.0f },
        { kParameter_Output, 0.0f, { 78, 79 }, { 10, 76, 81, 110 }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + " " + juce::String (c.plain));
        Quillfern_ModSlider bar (processor.valueTreeState, c.id, Quillfern_ModSlider::Reset::toDefault);
        bar.setSize (120, 40);
        auto& p = parameter (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.plain));
        const auto image = renderImage (bar);

        for (const auto x : c.barColumns)
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, kTrackRow), Colours::white)) << "bar at " << x;

        for (const auto x : c.trackColumns)
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, kTrackRow), Colours::darkWhite, 4)) << "track at " << x;

        click (bar, 10.0f, leftButton(), 2);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), c.defaultPlain);
    }
}

namespace
{
constexpr int kAboveTrackRow = 21, kBelowTrackRow = 26; // the live tick's ends; the bar draws neither row

std::vector<int> drawnColumns (const juce::Image& image, int row)
{
    std::vector<int> columns;

    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, row).getAlpha() != 0)
            columns.push_back (x);

    return columns;
}
} // namespace

// The live tick stands across the track where source x depth x Intensity puts it: -1 and 1
// at the track's ends, 0 (a depth of 0) at the centre, in the slider's own colour. It is
// drawn over the bar as over the bare track.
TEST_F (ModSliderTest, LiveMarkerStandsWhereTheModulationHoldsTheStage)
{
    slider.setColour (controlColourId, Colours::blue);

    const struct
    {
        float amount, depth;
        std::vector<int> columns;
    } cases[] {
        { 0.0f, 0.5f, { 59, 60 } },
        { 0.5f, 0.5f, { 89, 90 } },
        { -0.25f, 0.5f, { 44, 45 } },
        { 1.0f, 1.0f, { 118, 119 } },
        { -1.0f, 0.0f, { 0, 1 } },
        { 3.0f, 0.8f, { 118, 119 } }, // beyond the range: held at its end
        { 0.3f, 0.25f, { 77, 78 } },  // off the bar, which grows the other way
    };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_PanDepth, c.depth);
        slider.setLiveMarker (c.amount);
        const auto image = renderImage (slider);

        for (const auto row : { kAboveTrackRow, kBelowTrackRow })
        {
            EXPECT_EQ (drawnColumns (image, row), c.columns) << c.amount << ", row " << row;

            for (const auto x : c.columns)
                EXPECT_TRUE (coloursNear (image.getPixelAt (x, row), Colours::blue)) << c.amount << " x " << x;
        }
    }
}

// A hidden tick draws nothing: the slider looks exactly as one that never had one, and so
// does one given a NaN or an infinity.
TEST_F (ModSliderTest, LiveMarkerDrawsNothingWhenCleared)
{
    setNormalised (kParameter_PanDepth, 0.75f);
    const auto before = renderImage (slider);
    EXPECT_TRUE (drawnColumns (before, kAboveTrackRow).empty());

    for (const auto hidden : { std::optional<float>(), std::optional<float> (std::nanf ("")), std::optional<float> (INFINITY) })
    {
        slider.setLiveMarker (0.5f);
        ASSERT_FALSE (drawnColumns (renderImage (slider), kAboveTrackRow).empty());

        slider.setLiveMarker (hidden);
        EXPECT_FALSE (slider.getLiveMarker().has_value());
        EXPECT_TRUE (slider.getLiveMarkerArea().isEmpty());

        const auto after = renderImage (slider);

        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;
    }
}

// What the tick repaints holds every pixel it changes, and no more than a few columns: a
// moving tick costs the editor a sliver of the slider per frame.
TEST_F (ModSliderTest, LiveMarkerAreaHoldsEveryPixelItChanges)
{
    setNormalised (kParameter_PanDepth, 0.3f);
    slider.setLiveMarker ({});
    const auto bare = renderImage (slider);

    for (const auto amount : { -1.0f, -0.61f, -0.2f, 0.0f, 0.137f, 0.5f, 0.99f, 1.0f })
    {
        slider.setLiveMarker (amount);
        const auto area = slider.getLiveMarkerArea();
        const auto image = renderImage (slider);
        auto changed = 0;

        EXPECT_LE (area.getWidth(), 3) << amount;
        EXPECT_LE (area.getHeight(), 6) << amount;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (image.getPixelAt (x, y) == bare.getPixelAt (x, y))
                    continue;

                ++changed;
                EXPECT_TRUE (area.contains (x, y)) << amount << ": " << x << ", " << y << " outside " << area.toString();
            }
        }

        EXPECT_GE (changed, 8) << amount; // the tick's ends above and below the track at least
    }
}
