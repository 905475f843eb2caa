#include <gtest/gtest.h>

#include "gui/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

// The editor in a window of its own: what it asks to repaint is painted, also where the
// system reports no vertical blanks (Wine), which is when JUCE paints on Windows.
namespace
{
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

TEST (WindowsRepaint, whatTheEditorAsksToRepaintIsPainted)
{
    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    PaintCounter probe;
    probe.setBounds (0, 0, 20, 20);
    editor->addAndMakeVisible (probe);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);

    // The first picture comes when the system asks for it; then everything rests.
    quillfern::test::pumpMessagesUntil ([&] { return probe.paints > 0; });
    quillfern::test::pumpMessages (500);

    for (int round = 0; round < 3; ++round)
    {
        const auto before = probe.paints;
        probe.repaint();
        EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return probe.paints > before; })) << "round " << round << ": not painted";
    }

    // A change of the editor's own reaches the screen the same way.
    const auto before = probe.paints;
    editor->repaint();
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return probe.paints > before; })) << "the editor's repaint is not painted";

    editor->removeChildComponent (&probe);
    editor.reset();
    quillfern::test::pumpMessages (50);
}
} // namespace
