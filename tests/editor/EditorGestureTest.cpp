#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "processor/ParameterIds.h"
#include "support/GestureLog.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace
{
using namespace quillfern;

// What a host sees of the processor, as its listener.
class GestureRecorder : public test::GestureLog,
                        private juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p)
    {
        // Sized before the listener is registered, because the callbacks index the log by
        // parameter number as soon as they arrive.
        clear ((size_t) processor.getParameters().size());
        processor.addListener (this);
    }

    // The processor holds a plain pointer to its listener, so a recorder has to go before the
    // processor does. In the tests it is a local and the processor belongs to the fixture, which
    // gives that order.
    ~GestureRecorder() override { processor.removeListener (this); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { change (index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begin (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { end (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
};

// Takes x in the component's own coordinates and puts y at mid-height. The press position and time
// are set to the event's own, so a handler that asks for the distance from the drag's start gets
// zero; movement shows only in the position from one event to the next.
juce::MouseEvent mouseAt (juce::Component& c, float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const juce::Point<float> position { x, (float) c.getHeight() / 2.0f };
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, clicks, false);
}

// Presses at the first x, moves through the others and releases at the last: { 20, 60, 120, 180 }
// is a press at 20, three moves and a release at 180. A single x makes a click without any move.
// The list must not be empty, as its first element is read unchecked.
void drag (juce::Component& c, std::initializer_list<float> xs, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    auto x = xs.begin();
    c.mouseDown (mouseAt (c, *x, mods, clicks));

    while (++x != xs.end())
        c.mouseDrag (mouseAt (c, *x, mods, clicks));

    c.mouseUp (mouseAt (c, *(xs.end() - 1), mods, clicks));
}

juce::MouseWheelDetails wheelUp()
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    return wheel;
}

juce::KeyPress key (int code) { return juce::KeyPress (code, {}, 0); }

// These replace the default modifiers of mouseAt rather than add to them, so the left button has
// to be named again.
const auto altClick = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
const auto shiftDrag = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

class EditorGestures : public testing::Test
{
protected:
    void SetUp() override
    {
        // An alert raised while a preset loads becomes a test failure carrying its message.
        host.processor.presetManager.presentAlert = [] (const juce::MessageBoxOptions& options) { ADD_FAILURE() << options.getMessage(); };

        // The factory bank installed, so the bar's arrows have a folder to step through.
        const auto& bank = host.processor.presetManager.factoryBank;

        for (int i = 0; i < bank.size(); ++i)
        {
            const auto file = bank.getInstalledFile (i);
            // The folder has to exist first: replaceWithData writes a temporary file beside the
            // target before it swaps it in.
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (bank.getData (i).getData(), bank.getData (i).getSize()));
        }

        host.open();
    }

    // The ID has to be a known one: getParameter returns null for others, and the result is
    // dereferenced at once.
    juce::AudioProcessorParameter& parameter (const juce::String& id) { return *host.processor.valueTreeState.getParameter (id); }

    // Normalised values in the processor's parameter order, so an index here is also the
    // recorder's index and the one idOf takes.
    std::vector<float> values()
    {
        std::vector<float> v;

        for (auto* p : host.processor.getParameters())
            v.push_back (p->getValue());

        return v;
    }

    juce::String idOf (size_t index) { return dynamic_cast<juce::RangedAudioParameter*> (host.processor.getParameters()[(int) index])->paramID; }

    // Every parameter the action changed saw exactly one gesture around all its changes, and
    // every other parameter none; nothing changed outside a gesture. Returns the changed IDs.
    std::set<juce::String> expectOneGesturePerChangedParameter (const GestureRecorder& recorder, const std::vector<float>& before)
    {
        const auto after = values();
        std::set<juce::String> changed;

        for (size_t i = 0; i < before.size(); ++i)
        {
            SCOPED_TRACE (idOf (i));

            // An exact comparison of start and end. A parameter that moved and came back counts as
            // unchanged, and then fails below because its change count is not 0.
            if (after[i] != before[i])
            {
                changed.insert (idOf (i));
                // Only the gestures are counted, not the changes inside them: a drag may report a
                // change for each move and still has one begin and one end.
                EXPECT_EQ (recorder.begins[i], 1);
                EXPECT_EQ (recorder.ends[i], 1);
            }
            else
            {
                EXPECT_EQ (recorder.changes[i], 0);
                EXPECT_EQ (recorder.begins[i], 0);
            }
        }

        EXPECT_EQ (recorder.changesOutsideGesture, 0);
        EXPECT_EQ (recorder.nestedBegins, 0);
        EXPECT_EQ (recorder.endsWithoutBegin, 0);
        return changed;
    }

    test::EditorHost host;
};

TEST_F (EditorGestures, EveryUserActionIsOneGesturePerParameterItChanges)
{
    auto& e = host.content();

    const struct
    {
        const char* what;
        juce::String offDefault; // set to offValue first, away from its default, for the resets
        float offValue;
        std::function<void()> act;
        std::set<juce::String> changes;
    } actions[] = {
        { "drag", {}, 0.0f, [&] { drag (e.speedSlider, { 20.0f, 60.0f, 120.0f, 180.0f }); }, { kParameter_Speed } },
        { "click", {}, 0.0f, [&] { drag (e.intensitySlider, { 50.0f }); }, { kParameter_Intensity } },
        { "drag on Character", {}, 0.0f, [&] { drag (e.characterSlider, { 150.0f, 40.0f, 10.0f }); }, { kParameter_Character } },
        { "fine drag", {}, 0.0f, [&] { drag (e.mixSlider, { 60.0f, 40.0f, 20.0f }, shiftDrag); }, { kParameter_Mix } },
        { "wheel", {}, 0.0f, [&] { e.pitchDepthSlider.mouseWheelMove (mouseAt (e.pitchDepthSlider, 10.0f), wheelUp()); }, { kParameter_PitchDepth } },
        { "key", {}, 0.0f, [&] { e.outputSlider.keyPressed (key (juce::KeyPress::leftKey)); }, { kParameter_Output } },
        { "typed entry", {}, 0.0f, [&] {
             e.speedSlider.showValueEditor();
             e.speedSlider.getValueEditor().setText ("2.5");
             e.speedSlider.getValueEditor().keyPressed (key (juce::KeyPress::returnKey));
             test::pumpMessages (20); // the editor answers Return asynchronously
         },
          { kParameter_Speed } },
        { "double click", kParameter_Speed, 0.3f, [&] { drag (e.speedSlider, { 30.0f, 90.0f }, juce::ModifierKeys::leftButtonModifier, 2); }, { kParameter_Speed } },
        { "double click on Character", kParameter_Character, 0.9f, [&] { drag (e.characterSlider, { 20.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier, 2); }, { kParameter_Character } },
        { "Alt-click", kParameter_LevelDepth, 0.3f, [&] { drag (e.levelDepthSlider, { 10.0f }, altClick); }, { kParameter_LevelDepth } },
        { "menu's Reset", kParameter_FlangerDepth, 0.3f, [&] { e.flangerDepthSlider.resetFromUser(); }, { kParameter_FlangerDepth } },
        { "Delete", kParameter_Intensity, 0.3f, [&] { e.intensitySlider.keyPressed (key (juce::KeyPress::deleteKey)); }, { kParameter_Intensity } },
        { "Delete on a selector", kParameter_FilterSource, 1.0f, [&] { e.filterSourceSelector.keyPressed (key (juce::KeyPress::deleteKey)); }, { kParameter_FilterSource } },
        { "selector click", {}, 0.0f, [&] { drag (e.panSourceSelector, { 60.0f }); }, { kParameter_PanSource } },
        { "selector key", {}, 0.0f, [&] { e.motionSelector.keyPressed (key (juce::KeyPress::rightKey)); }, { kParameter_Motion } },
        { "assistive value", {}, 0.0f, [&] { e.mixSlider.createAccessibilityHandler()->getValueInterface()->setValue (0.25); }, { kParameter_Mix } },
        { "die", {}, 0.0f, [&] {
             e.randomSeedButton.triggerClick();
             test::pumpMessages (20);
         },
          { kParameter_Seed } },
        // A key or the wheel during a drag belongs to the drag's gesture, not one of its own
        // that would close the drag's before the release.
        { "key during a drag", {}, 0.0f, [&] {
             e.speedSlider.mouseDown (mouseAt (e.speedSlider, 40.0f));
             e.speedSlider.keyPressed (key (juce::KeyPress::rightKey));
             e.speedSlider.mouseWheelMove (mouseAt (e.speedSlider, 40.0f), wheelUp());
             e.speedSlider.mouseDrag (mouseAt (e.speedSlider, 150.0f));
             e.speedSlider.mouseUp (mouseAt (e.speedSlider, 150.0f));
         },
          { kParameter_Speed } },
    };

    for (const auto& a : actions)
    {
        SCOPED_TRACE (a.what);

        if (a.offDefault.isNotEmpty())
            parameter (a.offDefault).setValueNotifyingHost (a.offValue);

        const auto before = values();
        GestureRecorder recorder (host.processor);
        a.act();
        EXPECT_EQ (expectOneGesturePerChangedParameter (recorder, before), a.changes);
    }
}

// A preset load sets many parameters: the host sees every one begin before any value moves
// and every one end after the last, so a host that groups them undoes the load in one step.
TEST_F (EditorGestures, APresetLoadFromTheBarOpensAGestureForEveryParameterItChanges)
{
    auto& bar = host.content().presetController;
    const auto& bank = host.processor.presetManager.factoryBank;

    // The order of the rows matters, since each has to end on another preset than the one before:
    // two steps forward, one back, then the bank's last file.
    const struct
    {
        const char* what;
        std::function<void()> act;
    } loads[] = {
        { "next arrow", [&] { bar.nextButton.triggerClick(); } },
        { "next again", [&] { bar.nextButton.triggerClick(); } },
        { "previous arrow", [&] { bar.previousButton.triggerClick(); } },
        { "load dialog", [&] { bar.loadChosenFile (bank.getInstalledFile (bank.size() - 1)); } },
    };

    for (const auto& l : loads)
    {
        SCOPED_TRACE (l.what);
        const auto pathBefore = host.processor.presetManager.getPresetPath();
        const auto before = values();
        // A new recorder for each load, because the ordering check below holds for one load only:
        // a second load's begins would follow the first one's ends.
        GestureRecorder recorder (host.processor);

        l.act();
        test::pumpMessages (20);

        EXPECT_NE (host.processor.presetManager.getPresetPath(), pathBefore);
        // More than two changed parameters, so that the order of events is tested on a real group.
        EXPECT_GT (expectOneGesturePerChangedParameter (recorder, before).size(), 2u);

        // The events run begin, change, end in that order: all begins, all changes, all ends.
        EXPECT_TRUE (std::is_sorted (recorder.events.begin(), recorder.events.end()));
    }
}

// What the host itself does is no user edit: it must not come back as gestures, or the
// host would record undo steps the user never made.
TEST_F (EditorGestures, HostChangesReachTheOpenEditorWithoutAnyGesture)
{
    // A state made by a second processor, with Speed at 0.8 and Pan Source at 1.0. The block keeps
    // the bytes after that processor is gone.
    juce::MemoryBlock edited;
    {
        test::EditorHost other;
        other.processor.valueTreeState.getParameter (kParameter_Speed)->setValueNotifyingHost (0.8f);
        other.processor.valueTreeState.getParameter (kParameter_PanSource)->setValueNotifyingHost (1.0f);
        other.processor.getStateInformation (edited);
    }

    const struct
    {
        const char* what;
        std::function<void()> act;
    } changes[] = {
        { "program change", [&] { host.processor.setCurrentProgram (3); } },
        { "another program", [&] { host.processor.setCurrentProgram (7); } },
        { "state restore", [&] { host.processor.setStateInformation (edited.getData(), (int) edited.getSize()); } },
        { "automation", [&] { parameter (kParameter_Mix).setValueNotifyingHost (0.4f); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        const auto before = values();
        GestureRecorder recorder (host.processor);

        c.act();
        // Gives the open editor time to take up the new values, so a gesture it sent back late
        // would still be recorded.
        test::pumpMessages (50);

        // Without this, a change that did nothing would pass, as it makes no gestures either.
        EXPECT_NE (values(), before) << "the change reached the parameters";
        // Changes outside a gesture are not checked here, because that is how a host's own changes
        // are meant to arrive.
        EXPECT_EQ (recorder.totalBegins(), 0);
        EXPECT_EQ (recorder.endsWithoutBegin, 0);
    }
}

// A drag whose release never comes, because the host closed the editor under the pointer,
// still ends its gesture: a host would otherwise hold the parameter as touched for good.
TEST_F (EditorGestures, ClosingTheEditorDuringADragEndsItsGesture)
{
    auto& speed = host.content().speedSlider;
    const auto index = (size_t) parameter (kParameter_Speed).getParameterIndex();
    GestureRecorder recorder (host.processor);

    speed.mouseDown (mouseAt (speed, 30.0f));
    speed.mouseDrag (mouseAt (speed, 120.0f));
    // Makes sure a gesture is open before the window goes; otherwise there would be none to end.
    ASSERT_EQ (recorder.begins[index], 1);
    // Destroys the editor with no mouseUp sent, so the end has to come from the teardown. The
    // speed reference must not be used from here on, while the recorder still hears the processor,
    // which stays alive.
    host.shell.reset();

    EXPECT_EQ (recorder.ends[index], 1);
    EXPECT_EQ (recorder.endsWithoutBegin, 0);
    EXPECT_EQ (recorder.changesOutsideGesture, 0);
}
} // namespace
