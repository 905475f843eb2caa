#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
/** The theme for the few JUCE-drawn parts of the editor: the sliders' menu, the value
    editor's caret and selection, and the tooltips, in the palette and the embedded faces.
*/
class Quillfern_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    Quillfern_LookAndFeel();

    juce::Font getPopupMenuFont() override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;
};
} // namespace quillfern
