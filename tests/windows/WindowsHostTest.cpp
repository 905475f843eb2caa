#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestSignals.h"

// What a Windows host does with the cross-built bundle, beyond the checks every
// platform's host test makes: other rates, state, the editor's window.
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::VST3PluginFormat& format, double sampleRate, int blockSize)
{
    return quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), sampleRate, blockSize);
}

// Processes the same noise through a freshly prepared plug-in and returns the output.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, int numBlocks)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    const auto input = quillfern::test::makeNoise (2, blockSize * numBlocks, 7);
    juce::AudioBuffer<float> output (2, blockSize * numBlocks);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, b * blockSize, blockSize);

        plugin.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    plugin.releaseResources();
    return output;
}

double level (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getRMSLevel (0, 0, buffer.getNumSamples()) + buffer.getRMSLevel (1, 0, buffer.getNumSamples());
}

class WindowsHost : public testing::Test
{
protected:
    void TearDown() override { quillfern::test::pumpMessages (20); }

    juce::VST3PluginFormat format;
};

// Normalised values away from every default: speed, intensity, then the five
// source/depth pairs.
const float changedValues[12] { 0.8f, 0.6f, 1.0f, 0.9f, 0.0f, 0.2f, 0.5f, 0.75f, 1.0f, 0.1f, 0.5f, 0.3f };

// Each render comes from a fresh instance: the attractor runs on across prepareToPlay.
TEST_F (WindowsHost, restoredStateRendersTheSameSamplesAtBothRates)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto original = loadBundle (format, rate, 256);
        auto restored = loadBundle (format, rate, 256);
        auto untouched = loadBundle (format, rate, 256);
        ASSERT_TRUE (original != nullptr && restored != nullptr && untouched != nullptr);
        const auto& parameters = original->getParameters();
        ASSERT_GE (parameters.size(), 12);

        for (int i = 0; i < 12; ++i)
            parameters[i]->setValueNotifyingHost (changedValues[i]);

        juce::MemoryBlock state;
        original->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        restored->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < 12; ++i)
        {
            auto* p = restored->getParameters()[i];
            EXPECT_NEAR (p->getValue(), parameters[i]->getValue(), 1.0e-6f) << p->getName (100);
            EXPECT_EQ (p->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText()) << p->getName (100);
        }

        const auto fromOriginal = render (*original, rate, 256, 40);
        const auto fromRestored = render (*restored, rate, 256, 40);
        const auto atDefaults = render (*untouched, rate, 256, 40);
        EXPECT_GT (level (fromOriginal), 0.0);
        EXPECT_TRUE (quillfern::test::sameSamples (fromOriginal, fromRestored)) << "the restored instance renders differently";
        EXPECT_FALSE (quillfern::test::sameSamples (fromOriginal, atDefaults)) << "the changed settings did not reach the audio";
    }
}

TEST_F (WindowsHost, opensAndClosesTheEditorInADesktopWindow)
{
    auto instance = loadBundle (format, 44100.0, 512);
    ASSERT_NE (instance, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        // The window's own repaint waits for a vertical blank Wine does not report,
        // so nothing here depends on when it draws.
        quillfern::test::pumpMessages (300);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (instance->getActiveEditor(), editor.get());
    }

    quillfern::test::pumpMessages (100);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    const auto run = quillfern::test::processSineBlocks (*instance, 10);
    EXPECT_TRUE (run.allFinite);
    EXPECT_GT (run.outputLevel, 0.0) << "the plug-in stopped processing once its editor closed";
}
} // namespace
