#include "gui/Quillfern_ShapeButton.h"

#include "gui/Quillfern_FocusKeeper.h"
#include "gui/Theme.h"

namespace quillfern
{
// Inside a juce::TextButton the bare colour names would find TextButton::ColourIds,
// so the theme identifiers are qualified throughout.
Quillfern_ShapeButton::Quillfern_ShapeButton()
    : juce::TextButton ("Shape")
{
    setTriggeredOnMouseDown (true);
    // Reached by Tab; a click leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setColour (quillfern::buttonColourId, Colours::white);
    setColour (quillfern::buttonDownColourId, Colours::grey);
}

Quillfern_ShapeButton::~Quillfern_ShapeButton() = default;

void Quillfern_ShapeButton::setShape (int newShape)
{
    if (newShape == shape)
        return;

    shape = newShape;
    repaint();
}

void Quillfern_ShapeButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::Path path;

    switch (shape)
    {
        case topLeftCorner:
            path.startNewSubPath (7.0f, h - 8.0f);
            path.lineTo (7.0f, 7.0f);
            path.lineTo (w - 8.0f, 7.0f);
            break;
        case bottomRightCorner:
            path.startNewSubPath (8.0f, h - 7.0f);
            path.lineTo (w - 7.0f, h - 7.0f);
            path.lineTo (w - 7.0f, 8.0f);
            break;
        case chevronLeft:
            path.startNewSubPath (12.0f, 6.0f);
            path.lineTo (8.0f, 10.0f);
            path.lineTo (12.0f, 14.0f);
            break;
        case chevronRight:
            path.startNewSubPath (8.0f, 6.0f);
            path.lineTo (12.0f, 10.0f);
            path.lineTo (8.0f, 14.0f);
            break;
        case plus:
            path.startNewSubPath (8.0f, 6.0f);
            path.lineTo (8.0f, 14.0f);
            path.startNewSubPath (4.0f, 10.0f);
            path.lineTo (12.0f, 10.0f);
            break;
        case roundedBox:
            path.addRoundedRectangle (5.0f, 6.0f, 10.0f, 8.0f, 1.5f);
            break;
        case die:
            path.addRoundedRectangle (4.0f, 4.0f, 12.0f, 12.0f, 2.0f);
            path.addEllipse (6.25f, 6.25f, 1.5f, 1.5f);
            path.addEllipse (9.25f, 9.25f, 1.5f, 1.5f);
            path.addEllipse (12.25f, 12.25f, 1.5f, 1.5f);
            break;
        case copy:
            path.startNewSubPath (4.0f, 12.0f);
            path.lineTo (4.0f, 5.0f);
            path.lineTo (11.0f, 5.0f);
            path.addRoundedRectangle (7.0f, 8.0f, 7.0f, 7.0f, 1.5f);
            break;
        default:
            return;
    }

    g.setColour (findColour (isMouseButtonDown() ? quillfern::buttonDownColourId : quillfern::buttonColourId));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (hasKeyboardFocus (false))
        drawFocusMark (g, getLocalBounds(), findColour (quillfern::buttonColourId));
}

void Quillfern_ShapeButton::buttonClicked (juce::Button*)
{
    repaint();
}

void Quillfern_ShapeButton::focusGained (FocusChangeType cause)
{
    juce::TextButton::focusGained (cause);
    Quillfern_FocusKeeper::gained (*this, cause);
}

void Quillfern_ShapeButton::focusLost (FocusChangeType cause)
{
    juce::TextButton::focusLost (cause);
    Quillfern_FocusKeeper::lost (*this);
}
} // namespace quillfern
