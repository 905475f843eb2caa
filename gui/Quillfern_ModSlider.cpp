#include "gui/Quillfern_ModSlider.h"

#include "gui/SliderMotion.h"
#include "gui/Theme.h"

namespace quillfern
{
Quillfern_ModSlider::Quillfern_ModSlider (juce::AudioProcessorValueTreeState& state, juce::String parameterID, Reset resetTo)
    : Quillfern_SliderBase (state, parameterID),
      reset (resetTo)
{
    if (const auto* parameter = attachment.getParameter())
        origin = parameter->convertTo0to1 (parameter->getNormalisableRange().getRange().clipValue (0.0f));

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

    // The bar starts 2 pixels left of its inner end (inside the track at the left end)
    // so that the origin always shows a 2-pixel stub.
    g.setColour (findColour (controlColourId));
    const auto originX = origin * w;
    const auto valueX = value * w;
    const auto stubLeft = juce::jlimit (0.0f, w - 2.0f, originX - 2.0f);

    if (value >= origin)
        g.fillRoundedRectangle (stubLeft, trackY, juce::jmax (2.0f, valueX - stubLeft), 2.0f, 0.0f);
    else
        g.fillRoundedRectangle (valueX - 2.0f, trackY, originX - valueX + 2.0f, 2.0f, 0.0f);

    const auto textArea = getValueTextArea();
    g.setFont (Fonts::label);
    g.drawText (labelText, textArea, juce::Justification::left, true);

    if (! isValueEditorShowing()) // the editor covers it, with a gap inside its outline
        g.drawText (valueText, textArea, juce::Justification::right, true);
}

juce::Rectangle<int> Quillfern_ModSlider::getValueTextArea() const
{
    return { textInset, 2, getWidth() - 2 * textInset, (int) ((float) getHeight() / 2.0f - 1.0f) };
}

void Quillfern_ModSlider::resetValue()
{
    if (reset == Reset::toDefault)
    {
        attachment.resetToDefault();
        return;
    }

    value = origin;
    repaint();
    attachment.setNormalisedValue (origin);
}
} // namespace quillfern
