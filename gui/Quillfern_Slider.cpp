#include "gui/Quillfern_Slider.h"

#include "gui/SliderMotion.h"
#include "gui/Theme.h"

#include <cmath>

namespace quillfern
{
Quillfern_Slider::Quillfern_Slider (juce::AudioProcessorValueTreeState& state, juce::String parameterID)
    : Quillfern_SliderBase (state, parameterID)
{
    setColour (controlColourId, Colours::white);
    setColour (controlDimColourId, Colours::darkWhite);
    attachment.setListener (this);
}

Quillfern_Slider::~Quillfern_Slider()
{
    attachment.setListener (nullptr);
}

float Quillfern_Slider::positionToValue (float x) const
{
    return juce::jlimit (0.0f, 1.0f, (x - thumbWidth / 2.0f) / ((float) getWidth() - thumbWidth));
}

void Quillfern_Slider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (findColour (controlDimColourId));
    g.fillRoundedRectangle (0.0f, h / 2.0f + 3.0f, w, 2.0f, 0.0f);

    g.setColour (findColour (controlColourId));

    // Overlapping vertical strokes whose height follows sin² build a lens that
    // tapers into the track at both ends.
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square);

    for (float i = 0.0f; i <= thumbWidth; i += 0.5f)
    {
        const auto s = juce::jmax (0.0f, std::sin (juce::MathConstants<float>::pi * i / thumbWidth));
        const auto a = 3.0f * s * s;
        const auto x = (w - thumbWidth) * value + i;

        juce::Path path;
        path.startNewSubPath (x, h / 2.0f + 3.5f);
        path.lineTo (x, h / 2.0f + 3.5f - a);
        path.startNewSubPath (x, h / 2.0f + 4.5f);
        path.lineTo (x, h / 2.0f + 4.5f + a);
        g.strokePath (path, stroke);
    }

    const auto textArea = getValueTextArea();
    g.setFont (Fonts::label);
    g.drawText (labelText, textArea, juce::Justification::left, true);

    if (! isValueEditorShowing()) // the editor covers it, with a gap inside its outline
        g.drawText (valueText, textArea, juce::Justification::right, true);
}

juce::Rectangle<int> Quillfern_Slider::getValueTextArea() const
{
    return { textInset, 0, getWidth() - 2 * textInset, (int) ((float) getHeight() / 2.0f - 2.0f) };
}

void Quillfern_Slider::resetValue()
{
    attachment.resetToDefault();
}
} // namespace quillfern
