#include "gui/Quillfern_TextButton.h"

#include "gui/Theme.h"

namespace quillfern
{
Quillfern_TextButton::Quillfern_TextButton()
    : juce::TextButton ("Text")
{
    setTriggeredOnMouseDown (true);
    setColour (quillfern::buttonColourId, Colours::white);
    setColour (quillfern::buttonDownColourId, Colours::grey);
}

Quillfern_TextButton::~Quillfern_TextButton() = default;

void Quillfern_TextButton::paint (juce::Graphics& g)
{
    g.setColour (findColour (isMouseButtonDown() ? quillfern::buttonDownColourId : quillfern::buttonColourId));
    g.setFont (Fonts::title);
    g.drawText (displayText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
}

void Quillfern_TextButton::buttonClicked (juce::Button*)
{
    repaint();
}
} // namespace quillfern
