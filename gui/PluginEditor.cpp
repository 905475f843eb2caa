#include "gui/PluginEditor.h"

#include "gui/Theme.h"

QuillfernTemplateAudioProcessorEditor::QuillfernTemplateAudioProcessorEditor (QuillfernTemplateAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      editorInfo { this, 610, 476, 1.0f, 0.2f, 0.8f, 2.0f },
      contentEditor (processorToEdit, editorInfo)
{
    contentEditor.setBounds (0, 0, editorInfo.width, editorInfo.height);
    addAndMakeVisible (contentEditor);

    const auto storedScale = (float) processor.preferenceManager.getPreference (quillfern::kPreference_EditorScale, 1.0);
    editorInfo.setScale (storedScale);
    hostKeyForwarder.update();
}

QuillfernTemplateAudioProcessorEditor::~QuillfernTemplateAudioProcessorEditor() = default;

void QuillfernTemplateAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (quillfern::Colours::background);
}

void QuillfernTemplateAudioProcessorEditor::resized()
{
    contentEditor.setTransform (juce::AffineTransform::scale (editorInfo.scale));
}

void QuillfernTemplateAudioProcessorEditor::parentHierarchyChanged()
{
    hostKeyForwarder.update();
}
