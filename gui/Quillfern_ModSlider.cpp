#include "gui/Quillfern_ModSlider.h"

#include "gui/SliderMotion.h"
#include "gui/Theme.h"

#include <cmath>

namespace quillfern
{
namespace
{
// The live tick: 2 pixels wide, standing 2 pixels above and below the 2-pixel track,
// clear of the texts above it.
constexpr float markerWidth = 2.0f;
constexpr float markerRise = 2.0f;
} // namespace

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

    if (liveMarker.has_value())
        g.fillRect (getLiveMarkerBounds());

    const auto textArea = getValueTextArea();
    g.setFont (Fonts::label);
    g.drawText (labelText, textArea, juce::Justification::left, true);

    if (! isValueEditorShowing()) // the editor covers it, with a gap inside its outline
        g.drawText (valueText, textArea, juce::Justification::right, true);
}

void Quillfern_ModSlider::setLiveMarker (std::optional<float> amount)
{
    if (amount.has_value())
    {
        if (std::isfinite (*amount))
            amount = juce::jlimit (-1.0f, 1.0f, *amount);
        else
            amount.reset();
    }

    if (amount == liveMarker)
        return;

    const auto oldArea = getLiveMarkerArea();
    liveMarker = amount;
    const auto newArea = getLiveMarkerArea();

    if (oldArea == newArea)
        return;

    if (! oldArea.isEmpty())
        repaint (oldArea);

    if (! newArea.isEmpty())
        repaint (newArea);
}

juce::Rectangle<int> Quillfern_ModSlider::getLiveMarkerArea() const
{
    return liveMarker.has_value() ? getLiveMarkerBounds().getSmallestIntegerContainer() : juce::Rectangle<int>();
}

juce::Rectangle<float> Quillfern_ModSlider::getLiveMarkerBounds() const
{
    const auto amount = liveMarker.value_or (0.0f);
    const auto position = amount >= 0.0f ? origin + amount * (1.0f - origin) : origin + amount * origin;
    const auto w = (float) getWidth();
    const auto left = juce::jlimit (0.0f, juce::jmax (0.0f, w - markerWidth), position * w - markerWidth / 2.0f);
    const auto trackY = (float) getHeight() / 2.0f + 3.0f;

    return { left, trackY - markerRise, markerWidth, 2.0f + 2.0f * markerRise };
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
