/*
 * Checks the plain slider: where the track and mark are drawn, how presses, fine drags and the
 * wheel become values, and how the slider and its parameter stay in step in both directions.
 * Pointer positions and sampled pixels both derive from the mark's travel at the fixed width of
 * 210. Edits are sent as mouse events and read back from the parameter, with a host recorder where
 * gestures matter. The last tests put the slider on hold, where it shows a supplied value and
 * refuses edits until it is released.
 */
#include "GuiTestSupport.h"

#include "gui/Quillfern_Slider.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// The mark's centre stays half of this, 18 pixels, away from either end, which is why presses near
// the edges clamp.
constexpr float kThumbWidth = 36.0f;

class SliderTest : public WidgetTest
{
protected:
    SliderTest() { slider.setSize (210, 40); }

    // Maps a normalised value to the x of the mark's centre: 174 * value + 18, so 0, 0.5 and 1
    // give 18, 105 and 192. The 210 repeats the width set in the constructor and has to follow it.
    float markCentre (float value) const { return (210.0f - kThumbWidth) * value + kThumbWidth / 2.0f; }

    Quillfern_Slider slider { processor.valueTreeState, kParameter_Speed };
};
} // namespace

TEST_F (SliderTest, DrawsTrackAndMarkAtTheValueInItsDefaultColours)
{
    for (const auto value : { 0.0f, 0.5f, 1.0f })
    {
        setNormalised (kParameter_Speed, value);
        const auto image = renderImage (slider);
        const auto lensRow = 21; // above the track (rows 23, 24), inside the 3-pixel bulge

        // Looks at all three positions each time, so a mark left behind or drawn twice is found as
        // well as a missing one.
        for (const auto other : { 0.0f, 0.5f, 1.0f })
        {
            const auto pixel = image.getPixelAt ((int) markCentre (other), lensRow);

            if (other == value)
                EXPECT_TRUE (coloursNear (pixel, Colours::white)) << value << " " << pixel.toDisplayString (true);
            else
                EXPECT_EQ (pixel.getAlpha(), 0) << value << " mark also at " << other;
        }

        // The track away from the mark, and the mark where it crosses the track.
        const auto farX = value < 0.5f ? 200 : 10;
        EXPECT_TRUE (coloursNear (image.getPixelAt (farX, 23), Colours::darkWhite, 4)) << value;
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) markCentre (value), 24), Colours::white)) << value;
    }
}

TEST_F (SliderTest, PressMapsThePointerToTheMarkCentreAndClampsAtTheEdges)
{
    // The value is (x - 18) / 174: x 61.5 gives 43.5 / 174 = 0.25. At x 0 the result is negative
    // and at x 210 it is about 1.10, so both are clamped.
    const struct
    {
        float x, expected;
    } cases[] { { 0.0f, 0.0f }, { 18.0f, 0.0f }, { 105.0f, 0.5f }, { 192.0f, 1.0f }, { 210.0f, 1.0f }, { 61.5f, 0.25f } };

    for (const auto& c : cases)
    {
        click (slider, c.x);
        EXPECT_NEAR (normalised (kParameter_Speed), c.expected, 1.0e-4f) << c.x;
        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-4f) << c.x;
    }
}

TEST_F (SliderTest, ResetPressReturnsToTheDefaultAndIgnoresItsDrag)
{
    const auto defaultValue = parameter (kParameter_Speed).getDefaultValue();

    // A double click and a single Alt-click have to lead to the same reset.
    for (const auto& [mods, clicks] : { std::pair { leftButton(), 2 }, std::pair { alt(), 1 } })
    {
        setNormalised (kParameter_Speed, 0.9f);
        slider.mouseDown (mouseAt (slider, 50.0f, mods, clicks));
        EXPECT_NEAR (normalised (kParameter_Speed), defaultValue, 1.0e-5f);

        // An ordinary drag to x 192 would give 1, so any following of the pointer would be plain
        // to see.
        slider.mouseDrag (mouseAt (slider, 192.0f, mods, clicks));
        slider.mouseUp (mouseAt (slider, 192.0f, mods, clicks));
        EXPECT_NEAR (normalised (kParameter_Speed), defaultValue, 1.0e-5f);

        // The next ordinary press works again.
        slider.mouseDown (mouseAt (slider, 192.0f));
        slider.mouseDrag (mouseAt (slider, 18.0f));
        slider.mouseUp (mouseAt (slider, 18.0f));
        EXPECT_NEAR (normalised (kParameter_Speed), 0.0f, 1.0e-5f);
    }
}

TEST_F (SliderTest, ShiftDragMovesFinelyAndStaysInRange)
{
    setNormalised (kParameter_Speed, 0.5f);
    const auto start = normalised (kParameter_Speed);

    // An unmodified press at x 100 would jump to 82 / 174, about 0.47, so keeping 0.5 shows that
    // Shift works relative to the current value.
    slider.mouseDown (mouseAt (slider, 100.0f, shift()));
    EXPECT_EQ (normalised (kParameter_Speed), start); // a Shift press alone changes nothing

    slider.mouseDrag (mouseAt (slider, 140.0f, shift()));
    slider.mouseDrag (mouseAt (slider, 180.0f, shift())); // 80 pixels in two steps
    slider.mouseUp (mouseAt (slider, 180.0f, shift()));
    // 80 pixels give 0.01, so each step of 40 adds 0.005. Adding the full distance from the press
    // on every event would give 0.005 + 0.01 = 0.015 instead.
    EXPECT_NEAR (normalised (kParameter_Speed), start + 0.01f, 1.0e-4f);

    setNormalised (kParameter_Speed, 0.999f);
    slider.mouseDown (mouseAt (slider, 0.0f, shift()));
    // At the same rate 2000 pixels are worth 0.25, far more than the 0.001 left, so the value has
    // to stop at 1.
    slider.mouseDrag (mouseAt (slider, 2000.0f, shift()));
    slider.mouseUp (mouseAt (slider, 2000.0f, shift()));
    EXPECT_NEAR (normalised (kParameter_Speed), 1.0f, 1.0e-6f);
}

TEST_F (SliderTest, WheelStepsCoarseOrFineAndHonoursReversedWheels)
{
    // The wheel delta of 0.1 is scaled by 0.25, or by 0.025 with Shift, and a reversed wheel flips
    // the sign.
    const struct
    {
        bool fine, reversed;
        float expectedChange;
    } cases[] { { false, false, 0.025f }, { true, false, 0.0025f }, { false, true, -0.025f }, { true, true, -0.0025f } };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_Speed, 0.5f);
        const auto start = normalised (kParameter_Speed);
        slider.mouseWheelMove (mouseAt (slider, 10.0f, c.fine ? shift() : juce::ModifierKeys()), wheel (0.1f, c.reversed));
        EXPECT_NEAR (normalised (kParameter_Speed), start + c.expectedChange, 1.0e-4f) << c.fine << c.reversed;
    }
}

TEST_F (SliderTest, EveryUserEditReachesTheHostInsideAGesture)
{
    // Each edit ends somewhere other than the starting 0.9, so a change must reach the host: the
    // click at 150 gives about 0.76, for example, and the wheel moves by -0.5 * 0.25 = -0.125.
    const std::function<void()> edits[] {
        [&] { click (slider, 150.0f); },
        [&] {
            slider.mouseDown (mouseAt (slider, 30.0f));
            slider.mouseDrag (mouseAt (slider, 90.0f));
            slider.mouseUp (mouseAt (slider, 90.0f));
        },
        [&] { click (slider, 30.0f, leftButton(), 2); },
        [&] { click (slider, 30.0f, alt()); },
        [&] {
            slider.mouseDown (mouseAt (slider, 30.0f, shift()));
            slider.mouseDrag (mouseAt (slider, 330.0f, shift()));
            slider.mouseUp (mouseAt (slider, 330.0f, shift()));
        },
        [&] { slider.mouseWheelMove (mouseAt (slider, 30.0f, {}), wheel (-0.5f, false)); },
    };

    for (size_t i = 0; i < std::size (edits); ++i)
    {
        setNormalised (kParameter_Speed, 0.9f);
        // Created after the start value is set; otherwise the change count could be above zero
        // without any edit.
        HostRecorder host (parameter (kParameter_Speed));
        edits[i]();
        EXPECT_GT (host.changes, 0) << "edit " << i;
        expectChangesInsideGestures (host);
    }
}

TEST_F (SliderTest, HostChangesMoveTheMarkAndText)
{
    setNormalised (kParameter_Speed, 0.2f);
    // Kept so that the test can tell a refreshed text from one that was right by chance.
    const auto before = slider.getValueText();

    setNormalised (kParameter_Speed, 0.8f);
    EXPECT_NEAR (slider.getValue(), 0.8f, 1.0e-5f);
    EXPECT_EQ (slider.getValueText(), parameter (kParameter_Speed).getText (parameter (kParameter_Speed).getValue(), 100));
    EXPECT_NE (slider.getValueText(), before);

    // From another thread the update arrives once the message loop runs.
    std::thread audio ([&] { parameter (kParameter_Speed).setValueNotifyingHost (0.1f); });
    // The thread has finished before the wait begins, so what is left to wait for is the delivery
    // on the message thread.
    audio.join();
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return std::abs (slider.getValue() - 0.1f) < 1.0e-5f; }));
}

TEST_F (SliderTest, NewSliderShowsTheCurrentValueText)
{
    // No change follows the construction, so the text and value must come from the parameter's
    // state at that moment and not from a later notification.
    Quillfern_Slider fresh (processor.valueTreeState, kParameter_Speed);
    EXPECT_EQ (fresh.getValueText(), "1.00 Hz");
    EXPECT_NEAR (fresh.getValue(), parameter (kParameter_Speed).getDefaultValue(), 1.0e-5f);
}

TEST_F (SliderTest, UnboundSliderIgnoresInput)
{
    Quillfern_Slider unbound (processor.valueTreeState, "NoSuchParameter");
    unbound.setSize (210, 40);
    // The real parameter is watched as well: a slider with an unknown id must not fall back to
    // some other one.
    const auto before = normalised (kParameter_Speed);

    click (unbound, 150.0f);
    unbound.mouseWheelMove (mouseAt (unbound, 30.0f, {}), wheel (1.0f, false));

    EXPECT_EQ (normalised (kParameter_Speed), before);
    EXPECT_TRUE (unbound.getValueText().isEmpty());
}

// While held (Sync drives Speed) the slider shows the value in use, dimmed, and no edit of
// any kind reaches the parameter or opens a gesture; released, it follows the parameter again.
TEST_F (SliderTest, HeldSliderShowsTheValueInUseAndTakesNoEdits)
{
    setNormalised (kParameter_Speed, 0.9f);
    const auto lensRow = 21;
    // Reference pixel of the mark at full strength, needed to judge the dimming. It must be taken
    // before the hold.
    const auto free = renderImage (slider).getPixelAt ((int) markCentre (0.9f), lensRow);

    slider.holdAt (0.2f);
    EXPECT_TRUE (slider.isHeld());
    EXPECT_EQ (slider.getValue(), 0.2f);

    const auto image = renderImage (slider);
    const auto held = image.getPixelAt ((int) markCentre (0.2f), lensRow);
    EXPECT_GT (held.getAlpha(), 0) << "the mark at the value in use";
    EXPECT_LT (held.getAlpha(), free.getAlpha()) << "drawn dimmed";
    // The mark centres are about 175 for 0.9 and 53 for 0.2, further apart than the mark's 36
    // pixels, so this pixel can't belong to the held mark.
    EXPECT_EQ (image.getPixelAt ((int) markCentre (0.9f), lensRow).getAlpha(), 0) << "not at the parameter's value";

    // Covers pointer, wheel, keys, typed text, accessibility and the editor, because each can
    // enter the slider by its own way and each has to respect the hold.
    const std::function<void()> edits[] {
        [&] { click (slider, 150.0f); },
        [&] {
            slider.mouseDown (mouseAt (slider, 30.0f));
            slider.mouseDrag (mouseAt (slider, 190.0f));
            slider.mouseUp (mouseAt (slider, 190.0f));
        },
        [&] { click (slider, 30.0f, leftButton(), 2); },
        [&] { slider.mouseWheelMove (mouseAt (slider, 30.0f, {}), wheel (-0.5f, false)); },
        [&] { slider.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); },
        [&] { slider.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); },
        [&] { EXPECT_FALSE (slider.applyValueText ("5 Hz")); },
        [&] { slider.createAccessibilityHandler()->getValueInterface()->setValue (0.5); },
        [&] {
            slider.showValueEditor();
            EXPECT_FALSE (slider.isValueEditorShowing());
        },
    };

    for (size_t i = 0; i < std::size (edits); ++i)
    {
        HostRecorder host (parameter (kParameter_Speed));
        edits[i]();
        EXPECT_EQ (host.changes, 0) << "edit " << i;
        // Counted apart from the changes, since a gesture opened and closed without a change would
        // still show up in the host as a touch.
        EXPECT_EQ (host.begins, 0) << "edit " << i;
        EXPECT_FLOAT_EQ (normalised (kParameter_Speed), 0.9f) << "edit " << i;
        EXPECT_EQ (slider.getValue(), 0.2f) << "edit " << i;
    }

    // Read-only while held, so assistive technology is told that it can't edit instead of having
    // its value silently dropped.
    EXPECT_TRUE (slider.createAccessibilityHandler()->getValueInterface()->isReadOnly());

    // A host change while held changes the text, not the mark.
    setNormalised (kParameter_Speed, 0.7f);
    EXPECT_EQ (slider.getValue(), 0.2f);

    slider.release();
    EXPECT_FALSE (slider.isHeld());
    // The slider has to fetch the parameter's value on release; the change to 0.7 came during the
    // hold and no further notification follows.
    EXPECT_NEAR (slider.getValue(), 0.7f, 1.0e-5f);
    // x 150 maps to 132 / 174, about 0.76, which differs from 0.7.
    click (slider, 150.0f);
    EXPECT_NE (normalised (kParameter_Speed), 0.7f) << "edits reach the parameter again";
}

// A hold that begins during a drag freezes the value and still closes the drag's gesture.
TEST_F (SliderTest, HoldDuringADragKeepsTheGestureBalanced)
{
    setNormalised (kParameter_Speed, 0.5f);
    HostRecorder host (parameter (kParameter_Speed));
    slider.mouseDown (mouseAt (slider, 30.0f));
    // The press at x 30 has already moved the value to 12 / 174, about 0.07; this and not the
    // initial 0.5 is what the hold has to preserve.
    const auto pressed = normalised (kParameter_Speed);
    slider.holdAt (0.3f);
    slider.mouseDrag (mouseAt (slider, 190.0f));
    // The release arrives while the slider is held, yet it must still be handled: ignoring it like
    // the other input would leave the gesture open in the host.
    slider.mouseUp (mouseAt (slider, 190.0f));

    EXPECT_FLOAT_EQ (normalised (kParameter_Speed), pressed);
    expectChangesInsideGestures (host);
    EXPECT_EQ (host.begins, 1);
}
