#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pointer arithmetic shared by the editor's two slider kinds.
namespace quillfern::sliderMotion
{
/** A Shift-drag moves the value by this much per pixel: 8000 pixels cover the range. */
inline constexpr float kFineStepPerPixel = 0.000125f;
inline constexpr float kWheelStep = 0.25f;
inline constexpr float kFineWheelStep = 0.025f;
/** An arrow key moves the value by this much, a tenth of it with Shift. */
inline constexpr float kKeyStep = 0.01f;
inline constexpr float kFineKeyStep = 0.001f;

/** The value after a fine drag to x; the drag continues from x. */
inline float fineDrag (float value, float x, float& dragStartX) noexcept
{
    const auto moved = juce::jlimit (0.0f, 1.0f, value + (x - dragStartX) * kFineStepPerPixel);
    dragStartX = x;
    return moved;
}

/** The value after a wheel step; only the vertical delta counts, reversed wheels are honoured. */
inline float wheelStep (float value, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) noexcept
{
    const auto step = e.mods.isShiftDown() ? kFineWheelStep : kWheelStep;
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    return juce::jlimit (0.0f, 1.0f, value + step * delta);
}
} // namespace quillfern::sliderMotion
