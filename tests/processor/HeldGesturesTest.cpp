// While the host plays, the gesture of a click, a key or a preset loaded from the bar stays
// open a while after the action, so that a host writing Touch or Latch automation samples it.

#include <gtest/gtest.h>

#include "gui/Quillfern_ParameterAttachment.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

namespace
{
using namespace quillfern;

// What the host hears of one parameter.
struct HostSide : juce::AudioProcessorParameter::Listener
{
    explicit HostSide (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostSide() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, changes = 0, ends = 0;
};

TEST (HeldGestures, whileTheHostPlaysAnActionsGestureStaysOpenAndTheNextActionGoesOnInIt)
{
    QuillfernTemplateAudioProcessor processor;
    Quillfern_ParameterAttachment seed (processor.valueTreeState, kParameter_Seed);
    HostSide host (*seed.getParameter());
    processor.hostIsPlaying = true;

    seed.setValue (276.0f); // the die
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.ends, 0) << "ended before the host could sample it";

    seed.setValue (300.0f); // a key right after: the same gesture
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.changes, 2);

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.ends == 1; })) << "the held gesture never ended";
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! processor.heldGestures.isHeld (host.parameter); }));

    seed.setValue (12.0f); // after the hold: a gesture of its own
    EXPECT_EQ (host.begins, 2);
    processor.heldGestures.endAll();
    EXPECT_EQ (host.ends, 2);
}

// A preset from the bar holds every parameter it changes the same way.
TEST (HeldGestures, aPresetFromTheBarIsHeldToo)
{
    QuillfernTemplateAudioProcessor processor;
    auto& speed = *processor.valueTreeState.getParameter (kParameter_Speed);
    HostSide host (speed);
    processor.hostIsPlaying = true;

    const auto jetFlanger = processor.presetManager.factoryBank.getData (5);
    ASSERT_TRUE (processor.presetManager.tryLoadPresetData (jetFlanger, "Jet Flanger.qf", PresetManager::LoadOrigin::user).isEmpty());
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 0);
    EXPECT_TRUE (processor.heldGestures.isHeld (speed));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return host.ends == 1; }));
}

TEST (HeldGestures, withTheTransportStoppedAGestureEndsAtOnce)
{
    QuillfernTemplateAudioProcessor processor;
    Quillfern_ParameterAttachment seed (processor.valueTreeState, kParameter_Seed);
    HostSide host (*seed.getParameter());

    seed.setValue (276.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    // Held while playing, then the transport stops: the next end closes it at once.
    processor.hostIsPlaying = true;
    seed.setValue (10.0f);
    processor.hostIsPlaying = false;
    seed.setValue (20.0f);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
    EXPECT_FALSE (processor.heldGestures.isHeld (host.parameter));
}
} // namespace
