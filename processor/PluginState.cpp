#include "processor/PluginProcessor.h"

void QuillfernTemplateAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void QuillfernTemplateAudioProcessor::setStateInformation (const void*, int)
{
}
