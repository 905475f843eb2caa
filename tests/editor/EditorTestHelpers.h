#pragma once

#include "gui/PluginEditor.h"
#include "presets/PresetDocument.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <memory>

namespace quillfern::test
{
// A processor and, when opened, its editor window, as a host holds them.
struct EditorHost
{
    void open() { shell.reset (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor())); }

    quillfern::Quillfern_Editor& content() { return shell->contentEditor; }

    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell;
};

inline juce::File userSettingsFile()
{
    return juce::File ("~/Quillfern/Orvel v3/Orvel v3.settings");
}

// Writes a preset whose Speed is `speed` (normalised), using the processor's own tree.
inline void writePreset (QuillfernTemplateAudioProcessor& processor, const juce::File& file, float speed)
{
    auto* parameter = processor.valueTreeState.getParameter ("Speed");
    const auto before = parameter->getValue();
    parameter->setValueNotifyingHost (speed);
    file.getParentDirectory().createDirectory();
    quillfern::writePresetFile (*quillfern::createPresetDocument (processor.valueTreeState), file);
    parameter->setValueNotifyingHost (before);
}
} // namespace quillfern::test
