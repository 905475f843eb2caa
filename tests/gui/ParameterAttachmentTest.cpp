/*
 * Pins down how a parameter attachment carries values between a widget, a parameter and the host.
 * One side is watched by a RecordingListener, which logs each value delivered to the widget and
 * whether it came on the message thread; the other by a HostRecorder, which counts changes and
 * gestures. Changes made on another thread arrive only once the test pumps the message loop, so
 * the tests can look at the state before and after delivery.
 */
#include "GuiTestSupport.h"

#include "gui/Quillfern_ParameterAttachment.h"
#include "processor/ParameterIds.h"

#include <thread>

using namespace quillfern;
using quillfern::test::HostRecorder;
using quillfern::test::expectChangesInsideGestures;

namespace
{
struct RecordingListener : Quillfern_ParameterListener
{
    void parameterChanged (juce::RangedAudioParameter* p, float newValue) override
    {
        // The thread is noted at the moment of the call, since it can't be told afterwards from
        // the stored values.
        calls.push_back ({ p, newValue, juce::MessageManager::getInstance()->isThisTheMessageThread() });
    }

    struct Call
    {
        juce::RangedAudioParameter* parameter;
        float value;
        bool onMessageThread;
    };

    std::vector<Call> calls;
};

class ParameterAttachment : public quillfern::test::WidgetTest
{
protected:
    void setFromAnotherThread (const juce::String& id, float normalisedValue)
    {
        auto& p = parameter (id);
        std::thread audio ([&] { p.setValueNotifyingHost (normalisedValue); });
        // Joining makes sure the parameter has been set before the test goes on, while any update
        // posted to the message thread still waits for the loop to run.
        audio.join();
    }

    // Being a fixture member, it outlives the attachments that the tests create as locals and that
    // point to it.
    RecordingListener listener;
};
} // namespace

TEST_F (ParameterAttachment, SettingTheListenerDeliversTheCurrentPlainValueAtOnce)
{
    // Set before the attachment exists, so the one call expected below can only come from
    // setListener handing over the current value.
    setNormalised (kParameter_FlangerSource, 0.5f);
    Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_FlangerSource);
    EXPECT_TRUE (listener.calls.empty());

    attachment.setListener (&listener);

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].parameter, &parameter (kParameter_FlangerSource));
    EXPECT_EQ (listener.calls[0].value, 1.0f); // choice index, not the normalised 0.5
    EXPECT_EQ (attachment.getParameterID(), kParameter_FlangerSource);
}

TEST_F (ParameterAttachment, NormalisedValuesAreClampedAndSnapped)
{
    // With three choices the indices run from 0 to 2: 0.4 x 2 = 0.8 rounds to index 1, which is
    // 0.5 normalised, and 0.8 x 2 = 1.6 rounds to index 2, which is 1.0. The Intensity rows show
    // the clamping, and PitchDepth shows a value in range passing unchanged.
    const struct
    {
        const juce::String& id;
        float requested, expectedNormalised;
    } cases[] {
        { kParameter_Intensity, 1.7f, 1.0f },
        { kParameter_Intensity, -3.0f, 0.0f },
        { kParameter_PitchDepth, 0.25f, 0.25f },
        { kParameter_PitchSource, 0.4f, 0.5f }, // three choices: the middle one
        { kParameter_PitchSource, 0.8f, 1.0f },
    };

    for (const auto& c : cases)
    {
        Quillfern_ParameterAttachment attachment (processor.valueTreeState, c.id);
        attachment.setNormalisedValue (c.requested);
        EXPECT_NEAR (normalised (c.id), c.expectedNormalised, 1.0e-5f) << c.id << " " << c.requested;
    }
}

TEST_F (ParameterAttachment, ValuesReachTheListenerAndAnUnchangedValueSendsNothing)
{
    Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_PitchSource);
    attachment.setListener (&listener);
    HostRecorder host (parameter (kParameter_PitchSource));

    attachment.beginGesture();
    // Index 2 is the last of the three choices and equals 1.0 normalised, so all three calls ask
    // for the same value and only the first may reach the host.
    attachment.setValue (2.0f);
    attachment.setValue (2.0f);
    attachment.setNormalisedValue (1.0f);
    attachment.endGesture();

    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    ASSERT_EQ (listener.calls.size(), 2u); // the initial update and the one change
    EXPECT_EQ (listener.calls[1].value, 2.0f);
}

TEST_F (ParameterAttachment, ResetReturnsToTheDefault)
{
    Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_Speed);
    // getDefaultValue is normalised, the same scale that normalised() reads back, so the two
    // compare without conversion.
    const auto defaultValue = parameter (kParameter_Speed).getDefaultValue();
    setNormalised (kParameter_Speed, 0.9f);

    attachment.resetToDefault();

    EXPECT_NEAR (normalised (kParameter_Speed), defaultValue, 1.0e-5f);
}

TEST_F (ParameterAttachment, ChangeFromAnotherThreadArrivesLaterOnTheMessageThread)
{
    Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_LevelSource);
    attachment.setListener (&listener);
    // Drops the initial value that setListener delivered, so that what is counted below comes from
    // the other thread alone.
    listener.calls.clear();

    setFromAnotherThread (kParameter_LevelSource, 1.0f);
    EXPECT_TRUE (listener.calls.empty()); // nothing synchronous on the other thread

    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return ! listener.calls.empty(); }));
    // The pump stops as soon as a call is there; this checks that the single change was not
    // delivered twice.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_TRUE (listener.calls[0].onMessageThread);
    EXPECT_EQ (listener.calls[0].value, 2.0f);
}

// A live attachment to the same parameter is the control: once its update has come, the
// destroyed one's would have come too.
TEST_F (ParameterAttachment, DestroyedAttachmentDropsItsPendingUpdate)
{
    Quillfern_ParameterAttachment live (processor.valueTreeState, kParameter_LevelSource);
    RecordingListener control;
    live.setListener (&control);
    control.calls.clear();

    {
        Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_LevelSource);
        attachment.setListener (&listener);
        listener.calls.clear();
        // The scope ends before any message is dispatched, so the attachment is destroyed with its
        // update still pending.
        setFromAnotherThread (kParameter_LevelSource, 1.0f);
    }

    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return ! control.calls.empty(); })) << "the live attachment heard nothing";
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (ParameterAttachment, UnknownIdLeavesItInert)
{
    Quillfern_ParameterAttachment attachment (processor.valueTreeState, "NoSuchParameter");
    attachment.setListener (&listener);

    std::vector<float> before;
    // Every parameter is captured, not just one, so a write that landed on some other parameter
    // would show up too.
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    // The full set of editing calls is made, because a widget bound to an unknown id would still
    // make them; each must do nothing rather than fail.
    attachment.beginGesture();
    attachment.setNormalisedValue (0.77f);
    attachment.setValue (1.0f);
    attachment.resetToDefault();
    attachment.endGesture();

    std::vector<float> after;
    for (auto* p : processor.getParameters())
        after.push_back (p->getValue());

    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (before, after);
    EXPECT_TRUE (attachment.getParameterID().isEmpty());
}

// The host sees every value inside a gesture whatever order a widget calls in: a value set
// alone brings its own (none when unchanged), nested gestures reach it as one, a stray end
// sends nothing, and one still open when the attachment goes is ended then.
TEST_F (ParameterAttachment, TheHostSeesEveryValueInsideExactlyOneGesture)
{
    // Declared outside the block so that it is still listening when the attachment's destructor
    // ends the open gesture.
    HostRecorder host (parameter (kParameter_Intensity));

    {
        Quillfern_ParameterAttachment attachment (processor.valueTreeState, kParameter_Intensity);

        // The first call sends begin, change and end; the repeat sends nothing, which leaves both
        // counts at 1.
        attachment.setNormalisedValue (0.2f);
        attachment.setNormalisedValue (0.2f);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);

        attachment.endGesture();
        EXPECT_EQ (host.ends, 1);

        attachment.beginGesture();
        attachment.setNormalisedValue (0.3f);
        attachment.beginGesture();
        attachment.setNormalisedValue (0.4f);
        attachment.endGesture();
        // The inner end above closed only the inner level, so 0.5 still belongs to the outer
        // gesture. That is why the host has seen 2 begins but just 1 end here.
        attachment.setNormalisedValue (0.5f);
        EXPECT_TRUE (attachment.isInGesture());
        EXPECT_EQ (host.begins, 2);
        EXPECT_EQ (host.ends, 1);
    }

    EXPECT_EQ (host.ends, 2);
    // One change each for 0.2, 0.3, 0.4 and 0.5; the repeated 0.2 adds none.
    EXPECT_EQ (host.changes, 4);
    expectChangesInsideGestures (host);
}
