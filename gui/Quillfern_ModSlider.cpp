#include "gui/Quillfern_ModSlider.h"

#include "gui/SliderMotion.h"
#include "gui/Theme.h"

namespace quillfern
{
namespace
{
constexpr float kCentre = 0.5f;
} // namespace

Quillfern_ModSlider::Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID)
    : Quillfern_SliderBase (state, parameterID)
{
    setColour (controlColourId, Colours::white);
    setColour (controlDimColourId, Colours::darkWhite);
    attachment.setListener (this);
}

Quillfern_ModSlider::~Quillfern_ModSlider()
{
    attachment.setListener (nullptr);
}

float Quillfern_ModSlider::positionToValue (float x) const
{
    return juce::jlimit (0.0f, 1.0f, x / (float) getWidth());
}

void Quillfern_ModSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto trackY = h / 2.0f + 3.0f;

    g.setColour (findColour (controlDimColourId));
    g.fillRoundedRectangle (0.0f, trackY, w, 2.0f, 0.0f);

    // The bar starts 2 pixels left of its inner end so that the centre always
    // shows a 2-pixel stub.
    g.setColour (findColour (controlColourId));

    if (value >= kCentre)
        g.fillRoundedRectangle (w / 2.0f - 2.0f, trackY, (value - kCentre) * w + 2.0f, 2.0f, 0.0f);
    else
        g.fillRoundedRectangle (value * w - 2.0f, trackY, (kCentre - value) * w + 2.0f, 2.0f, 0.0f);

    const auto textArea = getValueTextArea();
    g.setFont (Fonts::label);
    g.drawText (labelText, textArea, juce::Justification::left, true);
    g.drawText (valueText, textArea, juce::Justification::right, true);
}

juce::Rectangle<int> Quillfern_ModSlider::getValueTextArea() const
{
    return { 0, 2, getWidth(), (int) ((float) getHeight() / 2.0f - 1.0f) };
}

void Quillfern_ModSlider::resetValue()
{
    // The centre means no modulation, whatever the parameter's default is.
    value = kCentre;
    repaint();
    attachment.setNormalisedValue (kCentre);
}
} // namespace quillfern
