#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A state as the processor saves it, with Speed set to `speed` and `presetPath` as the current preset.
juce::MemoryBlock stateWith (const juce::String& presetPath, float speed)
{
    QuillfernTemplateAudioProcessor source;
    source.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (speed);
    source.presetManager.setPresetPath (presetPath);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}
} // namespace

// Hosts may restore a state or choose a program on a thread of their own while the editor
// is open, built and drawn on the message thread. Under ThreadSanitizer this reports no race; in any build
// the editor reads whole paths only and shows the last restore once it has caught up.
TEST (RestoreOffMessageThread, theEditorFollowsRestoresFromAnotherThreadWhileItIsBuiltAndDrawn)
{
    const auto folder = juce::File (quillfern::kProductPresetPath).getChildFile ("User");
    const auto same = folder.getChildFile ("Restored on a thread of the host's own, kept as saved.qf");
    const auto differing = folder.getChildFile ("Restored on a thread of the host's own, then edited.qf");

    quillfern::test::EditorHost host;
    quillfern::test::writePreset (host.processor, same, 0.25f);
    quillfern::test::writePreset (host.processor, differing, 0.75f);

    const juce::MemoryBlock states[] = { stateWith (same.getFullPathName(), 0.25f),
                                         stateWith (differing.getFullPathName(), 0.5f) };

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };

    std::thread hostThread ([&] {
        for (int i = 0; ! stop.load() || i % 2 != 0; ++i)
        {
            // Now and then a program chosen from the same thread, as VST3 and LV2 hosts do.
            if (i % 3 == 0)
                host.processor.setCurrentProgram ((i / 3) % host.processor.getNumPrograms());

            const auto& state = states[i % 2];
            host.processor.setStateInformation (state.getData(), (int) state.getSize());

            // The state is the host's to read back at once, from the same thread.
            juce::MemoryBlock saved;
            host.processor.getStateInformation (saved);
            ++restores;
        }
    });

    // A program is the installed file when the bar has written the bank, else the built-in copy.
    const auto factoryFolder = juce::File (quillfern::kProductPresetPath).getChildFile ("Factory");
    int unexpectedPaths = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 1500;

    while (juce::Time::getMillisecondCounter() < deadline || restores.load() < 20)
    {
        host.open();
        host.shell->setBounds (0, 0, 610, 400);
        host.shell->createComponentSnapshot (host.shell->getLocalBounds(), true, 1.0f);

        for (int i = 0; i < 20; ++i)
        {
            const auto path = host.processor.presetManager.getPresetPath();

            if (path != same.getFullPathName() && path != differing.getFullPathName() && ! juce::File (path).isAChildOf (factoryFolder))
                ++unexpectedPaths;

            host.processor.presetManager.isModified();
            quillfern::test::pumpMessages (1);
        }

        host.shell.reset();
    }

    // An editor open as the last restore (of the edited one) ends.
    host.open();
    stop = true;
    hostThread.join();

    EXPECT_EQ (unexpectedPaths, 0);
    EXPECT_EQ (host.processor.presetManager.getPresetPath(), differing.getFullPathName());
    EXPECT_TRUE (host.processor.presetManager.isModified());

    const auto expectedName = differing.getFileNameWithoutExtension() + " *";
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return host.content().presetController.presetNameButton.displayText == expectedName; }, 2000))
        << host.content().presetController.presetNameButton.displayText;
}

// Automation arrives on the audio thread, where the bar only notes that it is out of date.
TEST (RestoreOffMessageThread, theMarkFollowsAParameterSetOnAnotherThread)
{
    quillfern::test::EditorHost host;
    host.open();
    auto& name = host.content().presetController.presetNameButton.displayText;
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return name == "Default"; }, 1000)) << name;

    std::thread audioThread ([&] { host.processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.9f); });
    audioThread.join();

    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return name == "Default *"; }, 1000)) << name;
}
