#include "support/MessageLoop.h"
#include "support/PresetTestSupport.h"

#include "presets/ABCompare.h"
#include "presets/PresetDocument.h"
#include "processor/ProductConstants.h"

using namespace quillfern;
using quillfern::test::plainValue;
using quillfern::test::plainValues;
using quillfern::test::setPlainValue;

namespace
{
using Slot = ABCompare::Slot;

juce::MemoryBlock stateOf (QuillfernTemplateAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void apply (QuillfernTemplateAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock wrap (const juce::String& text) { return quillfern::test::wrapStateText (text); }

// A state as saved before the compare existed, with whatever follows the parameter tree.
juce::String stateText (const juce::String& afterParameters)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quillfern presetPath=\"/presets/User/Old.qf\"><Parameters>"
           "<PARAM id=\"Speed\" value=\"2.5\"/><PARAM id=\"Mix\" value=\"40\"/><PARAM id=\"PanSource\" value=\"2\"/></Parameters>"
        + afterParameters + "</Quillfern>";
}

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// What the host sees of every parameter, in order: "+Speed" a gesture begun, "Speed" a
// value set, "-Speed" a gesture ended.
class HostLog : private juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    juce::StringArray events;

private:
    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add (idOf (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("+" + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("-" + idOf (index)); }

    juce::AudioProcessor& processor;
};

class Compare : public testing::Test
{
protected:
    Compare()
    {
        processor.presetManager.presentAlert = [] (const juce::MessageBoxOptions&) {};
    }

    QuillfernTemplateAudioProcessor processor;
    ABCompare& compare { processor.abCompare };
};

TEST_F (Compare, eachSlotKeepsItsOwnSettingsAndACopyMakesTheOtherTheSame)
{
    quillfern::test::setDistinctValues (processor);
    const auto settingsA = plainValues (processor);
    EXPECT_EQ (compare.getActiveSlot(), Slot::a);

    // Unused, B holds what A holds.
    compare.switchSlot();
    EXPECT_EQ (compare.getActiveSlot(), Slot::b);
    quillfern::test::expectValuesNear (plainValues (processor), settingsA);

    setPlainValue (processor, kParameter_Speed, 0.25f);
    setPlainValue (processor, kParameter_PanSource, 0.0f);
    setPlainValue (processor, kParameter_Mix, 80.0f);
    const auto settingsB = plainValues (processor);

    struct Step
    {
        const char* what;
        bool copy;
        Slot slotAfter;
        const std::map<juce::String, float>& valuesAfter;
    };

    const Step steps[] = {
        { "B to A", false, Slot::a, settingsA },
        { "A to B", false, Slot::b, settingsB },
        { "back to A", false, Slot::a, settingsA },
        { "copy A to B: nothing moves", true, Slot::a, settingsA },
        { "to B, now A's copy", false, Slot::b, settingsA },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);

        if (step.copy)
            compare.copyToOtherSlot();
        else
            compare.switchSlot();

        EXPECT_EQ (compare.getActiveSlot(), step.slotAfter);
        quillfern::test::expectValuesNear (plainValues (processor), step.valuesAfter);
    }

    // Copied from B the other way round.
    setPlainValue (processor, kParameter_Seed, 12.0f);
    compare.copyToOtherSlot();
    compare.switchSlot();
    EXPECT_EQ (compare.getActiveSlot(), Slot::a);
    EXPECT_FLOAT_EQ (plainValue (processor, kParameter_Seed), 12.0f);
}

// A host's undo takes a switch back in one step: every changed parameter's gesture is
// open while the values are set, and nothing else is touched.
TEST_F (Compare, aSwitchIsOneGesturePerChangedParameterAroundAllTheValues)
{
    HostLog log (processor);

    compare.switchSlot();
    EXPECT_TRUE (log.events.isEmpty()) << "B still held A's settings: " << log.events.joinIntoString (" ");

    setPlainValue (processor, kParameter_Speed, 4.0f);
    setPlainValue (processor, kParameter_PanSource, 2.0f);
    setPlainValue (processor, kParameter_Output, -12.0f);
    log.events.clear();

    for (int i = 0; i < 2; ++i)
    {
        compare.switchSlot();

        // The processor's order: Speed, PanSource, Output.
        EXPECT_EQ (log.events.joinIntoString (" "), "+Speed +PanSource +Output Speed PanSource Output -Speed -PanSource -Output") << i;
        log.events.clear();
    }

    compare.copyToOtherSlot();
    EXPECT_TRUE (log.events.isEmpty());
}

// The preset bar speaks of the active settings: each slot names the preset it came from,
// the star compares with that one, and a preset load changes the active slot alone.
TEST_F (Compare, eachSlotKeepsItsPresetAndAPresetLoadChangesTheActiveSlotOnly)
{
    quillfern::test::TemporaryFolder temporary;
    auto& presets = processor.presetManager;

    const auto writePreset = [&] (const juce::String& name, float speed) {
        const auto before = plainValues (processor);
        setPlainValue (processor, kParameter_Speed, speed);
        const auto file = temporary.folder.getChildFile (name + ".qf");
        EXPECT_TRUE (writePresetFile (*createPresetDocument (processor.valueTreeState), file));

        for (const auto& [id, value] : before)
            setPlainValue (processor, id, value);

        return file;
    };

    const auto slow = writePreset ("Slow", 0.5f);
    const auto fast = writePreset ("Fast", 8.0f);

    ASSERT_TRUE (presets.tryLoadPreset (slow).isEmpty());
    compare.switchSlot();
    ASSERT_TRUE (presets.tryLoadPreset (fast).isEmpty());
    setPlainValue (processor, kParameter_Mix, 50.0f);
    EXPECT_TRUE (presets.isModified());

    compare.switchSlot();
    EXPECT_EQ (presets.getPresetPath(), slow.getFullPathName());
    EXPECT_FLOAT_EQ (plainValue (processor, kParameter_Speed), 0.5f);
    EXPECT_FALSE (presets.isModified());

    compare.switchSlot();
    EXPECT_EQ (presets.getPresetPath(), fast.getFullPathName());
    EXPECT_FLOAT_EQ (plainValue (processor, kParameter_Speed), 8.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, kParameter_Mix), 50.0f);
    EXPECT_TRUE (presets.isModified());

    // The factory bank through the host's program change is a preset load as well.
    processor.setCurrentProgram (0);
    compare.switchSlot();
    EXPECT_EQ (presets.getPresetPath(), slow.getFullPathName());
    EXPECT_FLOAT_EQ (plainValue (processor, kParameter_Speed), 0.5f);
}

TEST_F (Compare, theStateKeepsBothSlotsAndTheActiveOne)
{
    quillfern::test::setDistinctValues (processor);
    processor.presetManager.setPresetPath ("/presets/User/First.qf");
    const auto settingsA = plainValues (processor);
    compare.switchSlot();
    setPlainValue (processor, kParameter_Speed, 0.125f);
    setPlainValue (processor, kParameter_FlangerSource, 0.0f);
    processor.presetManager.setPresetPath ("/presets/User/Second.qf");
    const auto settingsB = plainValues (processor);

    const auto blob = stateOf (processor);

    QuillfernTemplateAudioProcessor restored;
    apply (restored, blob);

    // The parameters are the tree's, which holds the active slot.
    EXPECT_EQ (restored.abCompare.getActiveSlot(), Slot::b);
    quillfern::test::expectValuesNear (plainValues (restored), settingsB);
    EXPECT_EQ (restored.presetManager.getPresetPath(), "/presets/User/Second.qf");
    EXPECT_EQ (stateOf (restored), blob);

    restored.abCompare.switchSlot();
    quillfern::test::expectValuesNear (plainValues (restored), settingsA);
    EXPECT_EQ (restored.presetManager.getPresetPath(), "/presets/User/First.qf");

    // Saved after the switch back, the state holds A active and B as it was.
    QuillfernTemplateAudioProcessor again;
    apply (again, stateOf (restored));
    EXPECT_EQ (again.abCompare.getActiveSlot(), Slot::a);
    again.abCompare.switchSlot();
    quillfern::test::expectValuesNear (plainValues (again), settingsB);
}

// A state without the compare, as the versions without one saved it, loads with A active
// and B the same as A, whatever the instance compared before. Such an instance saves no
// compare either.
TEST_F (Compare, aStateWithoutTheCompareLoadsWithBTheSameAsA)
{
    juce::Array<juce::MemoryBlock> oldStates { wrap (stateText ({})) };

    // The fuzzers' seeds saved by earlier versions: an older parameter set, a partial tree, a path alone.
    for (auto* name : { "default.bin", "partial.bin", "path-only.bin" })
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (juce::File (ORVEL_REGRESSION_DIR).getSiblingFile ("corpus").getChildFile ("state").getChildFile (name).loadFileAsData (blob)) << name;
        oldStates.add (blob);
    }

    for (const auto& blob : oldStates)
    {
        SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8)).substring (38, 120));
        QuillfernTemplateAudioProcessor fresh;
        apply (fresh, blob);

        QuillfernTemplateAudioProcessor comparing;
        setPlainValue (comparing, kParameter_Speed, 6.0f);
        comparing.abCompare.switchSlot();
        setPlainValue (comparing, kParameter_Speed, 9.0f);
        apply (comparing, blob);

        EXPECT_EQ (comparing.abCompare.getActiveSlot(), Slot::a);
        EXPECT_EQ (documentOf (stateOf (fresh))->getChildByName (ABCompare::stateTag), nullptr);
        EXPECT_EQ (documentOf (stateOf (comparing))->getChildByName (ABCompare::stateTag), nullptr);

        // A state that holds no parameter tree leaves the values as they were (B's, here).
        if (const auto document = documentOf (blob); document != nullptr && document->getChildByName ("Parameters") != nullptr)
        {
            EXPECT_EQ (stateOf (comparing), stateOf (fresh));
        }

        const auto values = plainValues (comparing);
        comparing.abCompare.switchSlot();
        EXPECT_EQ (plainValues (comparing), values);
    }
}

// The compare comes from outside like the rest of the state: what is not ours is passed
// over, the values that are kept stay within 0..1, and the parameters are only ever the
// tree's.
TEST_F (Compare, compareDataFromAStateIsCheckedAndNeverMovesTheParameters)
{
    QuillfernTemplateAudioProcessor plain;
    apply (plain, wrap (stateText ({})));
    const auto treeValues = plainValues (plain);

    const auto other = [] (const juce::String& content) { return "<Compare active=\"B\"><Other presetPath=\"/presets/B.qf\">" + content + "</Other></Compare>"; };

    struct Case
    {
        const char* what;
        juce::String element;
        Slot slot;
        bool otherUsed;   // else B follows A
        float otherSpeed; // Speed after a switch, when the other slot is used
    };

    const Case cases[] = {
        { "well formed", other ("<PARAM id=\"Speed\" value=\"0.75\"/>"), Slot::b, true, 0.75f },
        { "no active slot", "<Compare><Other><PARAM id=\"Speed\" value=\"0.75\"/></Other></Compare>", Slot::a, false, 0 },
        { "an active slot that is neither", "<Compare active=\"C\"><Other><PARAM id=\"Speed\" value=\"0.75\"/></Other></Compare>", Slot::a, false, 0 },
        { "the slot in lower case", "<Compare active=\"b\"><Other><PARAM id=\"Speed\" value=\"0.75\"/></Other></Compare>", Slot::a, false, 0 },
        { "no other slot", "<Compare active=\"B\">text<Unknown/></Compare>", Slot::b, false, 0 },
        { "an empty other slot", other ({}), Slot::b, false, 0 },
        { "unknown parameters only", other ("<PARAM id=\"NoSuchParameter\" value=\"0.5\"/><PARAM value=\"0.5\"/>"), Slot::b, false, 0 },
        { "no number", other ("<PARAM id=\"Speed\" value=\"abc\"/>"), Slot::b, false, 0 },
        { "an empty value", other ("<PARAM id=\"Speed\" value=\"\"/>"), Slot::b, false, 0 },
        { "a number and more", other ("<PARAM id=\"Speed\" value=\"0.5x\"/>"), Slot::b, false, 0 },
        { "hexadecimal", other ("<PARAM id=\"Speed\" value=\"0x1\"/>"), Slot::b, false, 0 },
        { "not a number", other ("<PARAM id=\"Speed\" value=\"nan\"/>"), Slot::b, false, 0 },
        { "infinite", other ("<PARAM id=\"Speed\" value=\"inf\"/>"), Slot::b, false, 0 },
        { "a sign alone", other ("<PARAM id=\"Speed\" value=\"-\"/>"), Slot::b, false, 0 },
        { "too large for a float", other ("<PARAM id=\"Speed\" value=\"1e39\"/>"), Slot::b, true, 1.0f },
        { "below 0", other ("<PARAM id=\"Speed\" value=\"-5\"/>"), Slot::b, true, 0.0f },
        { "the first of two", other ("<PARAM id=\"Speed\" value=\"0.25\"/><PARAM id=\"Speed\" value=\"0.5\"/>"), Slot::b, true, 0.25f },
        { "beside unknown content", other ("<Note/><PARAM id=\"Speed\" value=\"0.25\" unit=\"x\"/>text"), Slot::b, true, 0.25f },
        { "another tag name", "<compare active=\"B\"><Other><PARAM id=\"Speed\" value=\"0.75\"/></Other></compare>", Slot::a, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto blob = wrap (stateText (c.element));

        // Restored twice, over an instance that compared other settings before.
        for (int round = 0; round < 2; ++round)
        {
            apply (processor, blob);
            EXPECT_EQ (compare.getActiveSlot(), c.slot);
            EXPECT_EQ (plainValues (processor), treeValues);
        }

        // What was kept saves and restores as it is.
        const auto saved = stateOf (processor);
        QuillfernTemplateAudioProcessor restored;
        apply (restored, saved);
        EXPECT_EQ (stateOf (restored), saved);

        const auto valuesBefore = plainValues (processor);
        compare.switchSlot();
        EXPECT_EQ (compare.getActiveSlot(), ABCompare::otherSlot (c.slot));

        if (c.otherUsed)
        {
            EXPECT_NEAR (processor.valueTreeState.getParameter (kParameter_Speed)->getValue(), c.otherSpeed, 1.0e-6f);
            // What the slot leaves out is at its default.
            EXPECT_FLOAT_EQ (plainValue (processor, kParameter_PanSource), 0.0f);
            EXPECT_EQ (processor.presetManager.getPresetPath(), "/presets/B.qf");
        }
        else
        {
            EXPECT_EQ (plainValues (processor), valuesBefore);
            EXPECT_EQ (processor.presetManager.getPresetPath(), "/presets/User/Old.qf");
        }

        setPlainValue (processor, kParameter_Intensity, 10.0f);
    }
}
} // namespace
