#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
/** The editor's base size and current scale, shared by the shell (which owns it) and the
    content (which steps the scale from its corner buttons).
*/
struct Quillfern_EditorInfo
{
    juce::Component* editor = nullptr; // the component whose size follows the scale
    int width = 610;
    int height = 476;
    float scale = 1.0f;
    float scaleStep = 0.2f;
    float minScale = 0.8f;
    float maxScale = 2.0f;

    /** Clamps and stores the scale, then resizes `editor` to the scaled base size (each
        side truncated towards zero), keeping its position and the keys where they were.
    */
    void setScale (float newScale);

    /** Moves the scale by whole steps. The new scale is computed from its index, the current
        scale's distance from 1.0 counted in steps, so that steps there and back return to exactly
        the same scale; a scale off the steps (1.3 written by hand) keeps its offset.
    */
    void stepScale (int steps);

    /** The scale as the settings file keeps it: "1.4", not the float's 1.399999976158142. */
    juce::String getScaleText() const;

private:
    int scaledSide (int side) const;
};
} // namespace quillfern
