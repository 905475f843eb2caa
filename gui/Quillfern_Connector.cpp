#include "gui/Quillfern_Connector.h"

#include "gui/Theme.h"

namespace quillfern
{
Quillfern_Connector::Quillfern_Connector (juce::AudioProcessorValueTreeState& state, juce::String parameterID)
    : attachment (state, parameterID)
{
    setColour (connectorColourId, Colours::grey);
    setColour (connectorDimColourId, Colours::grey);
    attachment.setListener (this);
}

Quillfern_Connector::~Quillfern_Connector()
{
    attachment.setListener (nullptr);
}

void Quillfern_Connector::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (findColour (value * 2.0f == 1.0f ? connectorDimColourId : connectorColourId));

    juce::Path chevron;
    chevron.startNewSubPath (w / 2.0f - 1.0f, h / 2.0f - 2.0f);
    chevron.lineTo (w / 2.0f + 1.0f, h / 2.0f);
    chevron.lineTo (w / 2.0f - 1.0f, h / 2.0f + 2.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Quillfern_Connector::parameterChanged (juce::RangedAudioParameter* parameter, float newValue)
{
    if (parameter->getParameterID() != attachment.getParameterID())
        return;

    value = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (newValue));
    repaint();
}
} // namespace quillfern
