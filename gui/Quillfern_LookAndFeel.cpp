#include "gui/Quillfern_LookAndFeel.h"

#include "gui/Theme.h"

namespace quillfern
{
namespace
{
constexpr float kTooltipMaxWidth = 260.0f;
} // namespace

Quillfern_LookAndFeel::Quillfern_LookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, Colours::background);
    setColour (juce::PopupMenu::textColourId, Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colours::dark);
    setColour (juce::PopupMenu::highlightedTextColourId, Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, Colours::black);
    setColour (juce::TooltipWindow::textColourId, Colours::white);
    setColour (juce::TooltipWindow::outlineColourId, Colours::grey);
    setColour (juce::TextEditor::backgroundColourId, Colours::background);
    setColour (juce::TextEditor::textColourId, Colours::white);
}

juce::Font Quillfern_LookAndFeel::getPopupMenuFont()
{
    return Fonts::title;
}

juce::TextLayout Quillfern_LookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.append (text, Fonts::label, findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, kTooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> Quillfern_LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w,
                                 h)
        .constrainedWithin (parentArea);
}

void Quillfern_LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds { (float) width, (float) height };

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds.reduced (0.5f), 1.0f);

    layoutTooltip (text).draw (g, bounds.reduced (7.0f, 3.0f));
}
} // namespace quillfern
