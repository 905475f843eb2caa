#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "gui/HostKeyForwarder.h"
#include "gui/Quillfern_Editor.h"
#include "gui/Quillfern_EditorInfo.h"
#include "gui/RepaintWithoutVBlank.h"
#include "processor/PluginProcessor.h"

/** The window the host opens: sized from the remembered scale, it paints the background and
    draws the content, which always lays itself out at the base size, through a scale transform.
*/
class QuillfernTemplateAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuillfernTemplateAudioProcessorEditor (QuillfernTemplateAudioProcessor& processorToEdit);
    ~QuillfernTemplateAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    QuillfernTemplateAudioProcessor& processor;
    quillfern::Quillfern_EditorInfo editorInfo;
    quillfern::Quillfern_Editor contentEditor;

private:
    quillfern::HostKeyForwarder hostKeyForwarder { *this };

#if JUCE_WINDOWS
    // Windows is where JUCE paints only at vertical blanks, and Wine reports none.
    quillfern::RepaintWithoutVBlank repaintWithoutVBlank { *this };
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfernTemplateAudioProcessorEditor)
};
