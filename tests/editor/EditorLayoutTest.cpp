#include <gtest/gtest.h>

#include <set>

#include "EditorTestHelpers.h"
#include "gui/Theme.h"

namespace
{
using namespace quillfern;

class EditorLayout : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use host.shell without checking it again.
        host.open();
        ASSERT_NE (host.shell, nullptr) << "createEditor makes the product's shell";
    }

    quillfern::test::EditorHost host;
};

TEST_F (EditorLayout, childrenSitAtTheirBoundsInStackingOrder)
{
    auto& e = host.content();
    auto& bar = e.presetController;

    struct Expected
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
        const char* what;
    };

    const Expected table[] = {
        { &bar.presetNameButton, { 150, 15, 310, 20 }, "preset name" },
        { &bar.previousButton, { 499, 16, 20, 20 }, "previous" },
        { &bar.nextButton, { 524, 16, 20, 20 }, "next" },
        { &bar.loadButton, { 549, 16, 20, 20 }, "load" },
        { &bar.saveButton, { 576, 16, 20, 20 }, "save" },
        { &e.compareController.switchButton, { 460, 15, 16, 20 }, "compare switch, between the name and the arrows" },
        { &e.compareController.copyButton, { 477, 16, 20, 20 }, "compare copy" },
        { &e.scaleDownButton, { 0, 0, 20, 20 }, "scale down" },
        { &e.scaleUpButton, { 590, 456, 20, 20 }, "scale up (the window's bottom right corner)" },
        { &e.titleLabel, { 15, 15, 150, 20 }, "title" },
        { &e.canvas, { 20, 56, 320, 320 }, "canvas" },
        // Beside the canvas, one 40-pixel row each from its top (56) to its bottom (376).
        { &e.speedSlider, { 360, 56, 210, 40 }, "speed" },
        { &e.characterSlider, { 360, 96, 210, 40 }, "character (under speed, as wide)" },
        { &e.intensitySlider, { 360, 136, 210, 40 }, "intensity" },
        { &e.pitchSourceSelector, { 360, 183, 70, 19 }, "pitch source" },
        { &e.pitchConnector, { 430, 183, 19, 19 }, "pitch connector" },
        { &e.pitchDepthSlider, { 450, 176, 120, 40 }, "pitch depth" },
        { &e.filterSourceSelector, { 360, 223, 70, 19 }, "filter source" },
        { &e.filterConnector, { 430, 223, 19, 19 }, "filter connector" },
        { &e.filterDepthSlider, { 450, 216, 120, 40 }, "filter depth" },
        { &e.flangerSourceSelector, { 360, 263, 70, 19 }, "flanger source" },
        { &e.flangerConnector, { 430, 263, 19, 19 }, "flanger connector" },
        { &e.flangerDepthSlider, { 450, 256, 120, 40 }, "flanger depth" },
        { &e.levelSourceSelector, { 360, 303, 70, 19 }, "level source" },
        { &e.levelConnector, { 430, 303, 19, 19 }, "level connector" },
        { &e.levelDepthSlider, { 450, 296, 120, 40 }, "level depth" },
        { &e.panSourceSelector, { 360, 343, 70, 19 }, "pan source" },
        { &e.panConnector, { 430, 343, 19, 19 }, "pan connector" },
        { &e.panDepthSlider, { 450, 336, 120, 40 }, "pan depth" },
        { &e.motionSelector, { 20, 399, 180, 19 }, "motion" },
        { &e.seedSlider, { 220, 392, 100, 40 }, "seed" },
        { &e.randomSeedButton, { 324, 391, 20, 20 }, "random seed" },
        { &e.syncSelector, { 360, 399, 70, 19 }, "sync" },
        { &e.rateSlider, { 450, 392, 120, 40 }, "rate" },
        { &e.mixSlider, { 220, 432, 120, 40 }, "mix" },
        { &e.outputSlider, { 450, 432, 120, 40 }, "output" },
        { &e.motionCaption, { 20, 380, 180, 17 }, "motion caption (above its selector)" },
        { &e.syncCaption, { 360, 380, 70, 17 }, "sync caption (above its selector)" },
        { &e.followSlider, { 20, 432, 180, 40 }, "follow (under motion)" },
        { &e.noteRestartCaption, { 360, 420, 85, 17 }, "note restart caption (above its selector, short of output)" },
        { &e.noteRestartSelector, { 360, 439, 70, 19 }, "note restart (under sync)" },
    };

    // The tooltip window comes last, on top of everything, and shows only with a tip.
    ASSERT_EQ (e.getNumChildComponents(), (int) std::size (table) + 1);
    EXPECT_EQ (e.getChildComponent ((int) std::size (table)), &e.tooltipWindow);
    EXPECT_FALSE (e.tooltipWindow.isVisible());

    for (int i = 0; i < (int) std::size (table); ++i)
    {
        SCOPED_TRACE (table[i].what);
        EXPECT_EQ (e.getChildComponent (i), table[i].child) << "stacking position " << i;
        EXPECT_EQ (table[i].child->getBounds(), table[i].bounds);
        EXPECT_TRUE (table[i].child->isVisible());
    }

    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 610, 476));
    EXPECT_EQ (host.shell->getNumChildComponents(), 1);
}

TEST_F (EditorLayout, childrenCarryTheirColoursShapesAndTexts)
{
    auto& e = host.content();
    auto& bar = e.presetController;

    struct Colour
    {
        juce::Component* child;
        int id;
        juce::Colour expected;
        const char* what;
    };

    std::vector<Colour> colours;

    for (auto* b : std::initializer_list<juce::Component*> { &bar.presetNameButton, &bar.previousButton, &bar.nextButton, &bar.loadButton, &bar.saveButton,
                                                             &e.compareController.switchButton, &e.compareController.copyButton })
    {
        colours.push_back ({ b, buttonColourId, Colours::white, "preset bar normal" });
        colours.push_back ({ b, buttonDownColourId, Colours::grey, "preset bar pressed" });
    }

    for (auto* b : std::initializer_list<juce::Component*> { &e.scaleDownButton, &e.scaleUpButton })
    {
        colours.push_back ({ b, buttonColourId, Colours::grey, "corner normal" });
        colours.push_back ({ b, buttonDownColourId, Colours::white, "corner pressed" });
    }

    colours.push_back ({ &e.titleLabel, juce::Label::textColourId, Colours::lightGrey, "title" });
    colours.push_back ({ &e.canvas, connectorColourId, Colours::yellow, "canvas" });
    colours.push_back ({ &e.canvas, connectorDimColourId, Colours::yellow, "canvas dim" });

    for (auto* s : std::initializer_list<juce::Component*> { &e.speedSlider, &e.characterSlider, &e.intensitySlider })
    {
        colours.push_back ({ s, controlColourId, Colours::yellow, "generator slider" });
        colours.push_back ({ s, controlDimColourId, Colours::darkYellow, "generator slider track" });
    }

    const std::initializer_list<juce::Component*> selectors { &e.pitchSourceSelector, &e.filterSourceSelector, &e.flangerSourceSelector, &e.levelSourceSelector, &e.panSourceSelector };
    const std::initializer_list<juce::Component*> connectors { &e.pitchConnector, &e.filterConnector, &e.flangerConnector, &e.levelConnector, &e.panConnector };
    const std::initializer_list<juce::Component*> depths { &e.pitchDepthSlider, &e.filterDepthSlider, &e.flangerDepthSlider, &e.levelDepthSlider, &e.panDepthSlider };

    for (auto* s : selectors)
    {
        colours.push_back ({ s, controlColourId, Colours::yellow, "selector" });
        colours.push_back ({ s, controlDimColourId, Colours::background, "selector chosen text" });
    }

    for (auto* c : connectors)
    {
        colours.push_back ({ c, connectorColourId, Colours::yellow, "connector" });
        colours.push_back ({ c, connectorDimColourId, Colours::darkYellow, "connector dim" });
    }

    for (auto* d : depths)
    {
        colours.push_back ({ d, controlColourId, Colours::blue, "depth" });
        colours.push_back ({ d, controlDimColourId, Colours::darkBlue, "depth track" });
    }

    // One style per family: the generator's lens-marked sliders in yellow, the effect's
    // bar sliders (the depths, Mix and Output) in blue.
    for (auto* s : std::initializer_list<juce::Component*> { &e.seedSlider, &e.rateSlider })
    {
        EXPECT_NE (dynamic_cast<Quillfern_Slider*> (s), nullptr);
        colours.push_back ({ s, controlColourId, Colours::yellow, "motion row slider" });
        colours.push_back ({ s, controlDimColourId, Colours::darkYellow, "motion row slider track" });
    }

    for (auto* s : std::initializer_list<juce::Component*> { &e.mixSlider, &e.outputSlider, &e.followSlider })
    {
        EXPECT_NE (dynamic_cast<Quillfern_ModSlider*> (s), nullptr) << "drawn as a bar like the depths";
        colours.push_back ({ s, controlColourId, Colours::blue, "output row bar" });
        colours.push_back ({ s, controlDimColourId, Colours::darkBlue, "output row track" });
    }

    colours.push_back ({ &e.noteRestartSelector, controlColourId, Colours::yellow, "note restart, as sync" });
    colours.push_back ({ &e.noteRestartSelector, controlDimColourId, Colours::background, "note restart chosen text" });
    colours.push_back ({ &e.noteRestartCaption, juce::Label::textColourId, Colours::yellow, "note restart caption" });

    for (const auto& c : colours)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (c.child->isColourSpecified (c.id));
        EXPECT_EQ (c.child->findColour (c.id).getARGB(), c.expected.getARGB());
    }

    const std::pair<Quillfern_ShapeButton*, int> shapes[] = {
        { &bar.previousButton, 2 },
        { &bar.nextButton, 3 },
        { &bar.loadButton, 5 },
        { &bar.saveButton, 4 },
        { &e.compareController.copyButton, 7 },
        { &e.scaleDownButton, 0 },
        { &e.scaleUpButton, 1 },
    };

    for (const auto& [button, shape] : shapes)
        EXPECT_EQ (button->getShape(), shape) << button->getBounds().toString();

    EXPECT_EQ (e.titleLabel.getText(), "Orvel " ORVEL_VERSION_STRING);
    EXPECT_EQ (e.titleLabel.getFont(), Fonts::title);
    EXPECT_EQ (e.titleLabel.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_FALSE (e.titleLabel.isEditableOnSingleClick() || e.titleLabel.isEditableOnDoubleClick());

    EXPECT_EQ (bar.presetNameButton.displayText, "Default");
    EXPECT_EQ (e.compareController.switchButton.displayText, "A");

    EXPECT_EQ (e.speedSlider.labelText, "Speed");
    EXPECT_EQ (e.characterSlider.labelText, "Character");
    EXPECT_EQ (e.intensitySlider.labelText, "Intensity");
    const char* names[] = { "Pitch", "Filter", "Flanger", "Level", "Pan" };
    int row = 0;

    for (auto* d : depths)
        EXPECT_EQ (static_cast<Quillfern_ModSlider*> (d)->labelText, names[row++]);
}

// Every slider, selector and connector follows its own parameter: host changes reach
// exactly the widgets bound to them, and a row's connector lights once its depth leaves
// the centre.
TEST_F (EditorLayout, widgetsFollowTheParametersTheyAreBoundTo)
{
    auto& e = host.content();
    auto& tree = host.processor.valueTreeState;

    struct Row
    {
        const char* source;
        const char* depth;
        Quillfern_Selector& selector;
        Quillfern_Connector& connector;
        Quillfern_ModSlider& slider;
    };

    const Row rows[] = {
        { "PitchSource", "PitchDepth", e.pitchSourceSelector, e.pitchConnector, e.pitchDepthSlider },
        { "FilterSource", "FilterDepth", e.filterSourceSelector, e.filterConnector, e.filterDepthSlider },
        { "FlangerSource", "FlangerDepth", e.flangerSourceSelector, e.flangerConnector, e.flangerDepthSlider },
        { "LevelSource", "LevelDepth", e.levelSourceSelector, e.levelConnector, e.levelDepthSlider },
        { "PanSource", "PanDepth", e.panSourceSelector, e.panConnector, e.panDepthSlider },
    };

    // Distinct values per row, so a widget bound to a neighbour's parameter shows.
    for (int i = 0; i < 5; ++i)
    {
        tree.getParameter (rows[i].depth)->setValueNotifyingHost (0.1f + 0.2f * (float) i);
        tree.getParameter (rows[i].source)->setValueNotifyingHost ((float) ((i + 1) % 3) / 2.0f);
    }

    tree.getParameter ("Speed")->setValueNotifyingHost (0.15f);
    tree.getParameter ("Character")->setValueNotifyingHost (0.25f);
    tree.getParameter ("Intensity")->setValueNotifyingHost (0.35f);
    quillfern::test::pumpMessagesUntil ([&] { return std::abs (e.intensitySlider.getValue() - 0.35f) < 1.0e-4f; });

    EXPECT_NEAR (e.speedSlider.getValue(), 0.15f, 1.0e-4f);
    EXPECT_NEAR (e.characterSlider.getValue(), 0.25f, 1.0e-4f);
    EXPECT_EQ (e.characterSlider.getValueText(), "25.0 %");
    EXPECT_NEAR (e.intensitySlider.getValue(), 0.35f, 1.0e-4f);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (rows[i].depth);
        const auto depth = 0.1f + 0.2f * (float) i;
        EXPECT_NEAR (rows[i].slider.getValue(), depth, 1.0e-4f);
        EXPECT_NEAR (rows[i].connector.getValue(), depth, 1.0e-4f) << "the connector follows the depth, not the source";
        EXPECT_EQ (rows[i].selector.getSelectedIndex(), (i + 1) % 3);
    }

    // The pixel at the chevron's tip, dim at the centre and lit away from it.
    const auto tipColour = [&] (Quillfern_Connector& connector) {
        return connector.createComponentSnapshot (connector.getLocalBounds(), true, 1.0f).getPixelAt (10, 9);
    };

    tree.getParameter ("PitchDepth")->setValueNotifyingHost (0.5f);
    quillfern::test::pumpMessagesUntil ([&] { return e.pitchConnector.getValue() == 0.5f; });
    const auto dim = tipColour (e.pitchConnector);
    tree.getParameter ("PitchDepth")->setValueNotifyingHost (0.75f);
    quillfern::test::pumpMessagesUntil ([&] { return e.pitchConnector.getValue() == 0.75f; });
    const auto lit = tipColour (e.pitchConnector);

    EXPECT_GT (lit.getAlpha(), dim.getAlpha());
    EXPECT_NEAR (lit.getHue(), Colours::yellow.getHue(), 0.02f);
}

// The motion row: each widget follows its own parameter, the die picks a new seed, and
// the Speed slider shows the synced Speed while Sync drives it.
TEST_F (EditorLayout, motionRowFollowsItsParametersAndTheDiePicksANewSeed)
{
    auto& e = host.content();
    auto& tree = host.processor.valueTreeState;

    tree.getParameter ("Motion")->setValueNotifyingHost (1.0f);
    tree.getParameter ("Sync")->setValueNotifyingHost (1.0f);
    tree.getParameter ("Rate")->setValueNotifyingHost (0.25f);
    tree.getParameter ("Seed")->setValueNotifyingHost (tree.getParameter ("Seed")->convertTo0to1 (417.0f));
    quillfern::test::pumpMessagesUntil ([&] { return e.seedSlider.getValueText() == "417"; });

    EXPECT_EQ (e.motionSelector.getSelectedIndex(), 2);
    EXPECT_EQ (e.syncSelector.getSelectedIndex(), 1);
    EXPECT_EQ (e.rateSlider.getValueText(), "2 bars triplet");
    EXPECT_EQ (e.seedSlider.getValueText(), "417");

    std::set<int> picked;

    for (int i = 0; i < 20; ++i)
    {
        const auto before = (int) tree.getRawParameterValue ("Seed")->load();
        e.buttonClicked (&e.randomSeedButton);
        const auto after = (int) tree.getRawParameterValue ("Seed")->load();
        EXPECT_NE (after, before);
        EXPECT_GE (after, 1);
        EXPECT_LE (after, 999);
        picked.insert (after);
    }

    EXPECT_GT (picked.size(), 10u) << "the die must not keep to a few values";

    // While Sync drives Speed the slider shows the synced Speed, dimmed, and a drag on it
    // leaves Speed alone; Sync off hands it back.
    auto& speed = *tree.getParameter ("Speed");
    host.processor.syncedSpeedText.publish ({ 4.0f, 0 });
    e.showLatest();
    EXPECT_EQ (e.speedSlider.getValueText(), "4.00 Hz synced");
    EXPECT_TRUE (e.speedSlider.isHeld());
    EXPECT_FLOAT_EQ (e.speedSlider.getValue(), speed.convertTo0to1 (4.0f));
    EXPECT_LT (e.speedSlider.getAlpha(), 1.0f);

    const auto dragAcross = [&] {
        auto& s = e.speedSlider;
        const auto at = [&] (float x) {
            const juce::Point<float> p { x, 20.0f };
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &s, &s, now, p, now, 1, false);
        };

        s.mouseDown (at (20.0f));
        s.mouseDrag (at (200.0f));
        s.mouseUp (at (200.0f));
    };

    dragAcross();
    EXPECT_FLOAT_EQ (speed.convertFrom0to1 (speed.getValue()), 1.0f);
    EXPECT_FLOAT_EQ (e.speedSlider.getValue(), speed.convertTo0to1 (4.0f));

    // The synced value moves with the tempo.
    host.processor.syncedSpeedText.publish ({ 10.0f, 1 });
    e.showLatest();
    EXPECT_EQ (e.speedSlider.getValueText(), "10.0 Hz synced (max)");
    EXPECT_FLOAT_EQ (e.speedSlider.getValue(), 1.0f);

    // Sync on without a host tempo: Speed plays as set, stays editable, and says why.
    host.processor.syncedSpeedText.publishNoTempo();
    e.showLatest();
    EXPECT_EQ (e.speedSlider.getValueText(), "1.00 Hz (no host tempo)");
    EXPECT_FALSE (e.speedSlider.isHeld());
    EXPECT_EQ (e.speedSlider.getAlpha(), 1.0f);
    dragAcross();
    EXPECT_GT (speed.convertFrom0to1 (speed.getValue()), 9.0f);

    host.processor.syncedSpeedText.clear();
    e.showLatest();
    EXPECT_EQ (e.speedSlider.getValueText(), "10.0 Hz");
}

TEST_F (EditorLayout, timerCopiesTheTrailIntoTheCanvasOldestFirst)
{
    auto& e = host.content();
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 33);

    for (int i = 0; i < 3; ++i)
        host.processor.trail.push (0.1f * (float) (i + 1), 0.2f * (float) (i + 1), 0.3f);

    e.showLatest();

    // The newest point is last, the one before it second to last.
    EXPECT_FLOAT_EQ (e.canvas.trailX[kTrailLength - 1], 0.3f);
    EXPECT_FLOAT_EQ (e.canvas.trailY[kTrailLength - 1], 0.6f);
    EXPECT_FLOAT_EQ (e.canvas.trailX[kTrailLength - 2], 0.2f);
    EXPECT_FLOAT_EQ (e.canvas.trailZ[kTrailLength - 3], 0.3f);
    // Slots never written keep the rest point.
    EXPECT_FLOAT_EQ (e.canvas.trailX[0], 0.5f);
    EXPECT_FLOAT_EQ (e.canvas.trailY[0], 0.0f);
    EXPECT_FLOAT_EQ (e.canvas.trailZ[0], 0.5f);
}

// A window that is not on screen (minimised, hidden, or never shown, as here) costs its
// timer nothing: the trail waits in the processor until the editor shows again.
TEST_F (EditorLayout, theTimerLeavesTheCanvasAloneWhileTheEditorIsNotShowing)
{
    auto& e = host.content();
    ASSERT_FALSE (e.isShowing());
    host.processor.trail.push (0.25f, 0.5f, 0.75f);

    e.timerCallback();
    EXPECT_FLOAT_EQ (e.canvas.trailX[kTrailLength - 1], 0.5f) << "nothing copied for a window nobody sees";

    e.showLatest();
    EXPECT_FLOAT_EQ (e.canvas.trailX[kTrailLength - 1], 0.25f);
    EXPECT_FLOAT_EQ (e.canvas.trailZ[kTrailLength - 1], 0.75f);
}

// The shell paints the background and the content is drawn through the scale transform.
TEST_F (EditorLayout, shellPaintsBackgroundAndScalesTheContentsDrawing)
{
    // SetUp has already opened an editor, so that one is closed before the preference changes and
    // a new one opened afterwards, which comes up at the stored scale.
    host.shell.reset();
    host.processor.preferenceManager.setPreference ("EditorScale", 2.0);
    host.open();

    auto image = host.shell->createComponentSnapshot (host.shell->getLocalBounds(), true, 1.0f);
    // Twice the content's 610 by 476. A wrong size ends the test here, since the pixel positions
    // below would then point at other places.
    ASSERT_EQ (image.getWidth(), 1220);
    ASSERT_EQ (image.getHeight(), 952);

    // An empty spot right of the sliders.
    EXPECT_EQ (image.getPixelAt (1190, 120).getARGB(), Colours::background.getARGB());

    // The scale-up mark's bottom edge runs along y = 456 + 13 of the content, x 598 to 603:
    // at scale 2 it is found at twice those coordinates, and nowhere near them at scale 1.
    const auto mark = image.getPixelAt (1200, 938);
    // Halving the position gives (600, 469) in the content, which lies on the mark's bottom edge.
    // If the content were drawn unscaled, it would end at (610, 476) and leave plain background
    // here.
    EXPECT_NE (mark.getARGB(), Colours::background.getARGB());
    EXPECT_GT (mark.getBrightness(), Colours::background.getBrightness());
}
} // namespace

namespace
{
// Compares exact colours without tolerance and stops at the first difference. The size check comes
// first so that both images can be read with the same coordinates. Two images without pixels count
// as equal.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}

// Draws the whole shell, contents included, into an image of its own at scale 1. The result keeps
// the picture of that moment, so it can be compared after the editor has changed or closed.
juce::Image snapshot (QuillfernTemplateAudioProcessorEditor& shell)
{
    return shell.createComponentSnapshot (shell.getLocalBounds(), true, 1.0f);
}

// The fonts and colours are shared by every editor in the process: two instances draw
// the same picture, and closing one leaves the other's lettering intact.
TEST (EditorInstances, twoEditorsDrawAlikeAndOutliveEachOther)
{
    // Two hosts are needed at once, so this test does without the fixture and opens them itself.
    // Neither has a parameter touched, as the pictures match only while both show the same state.
    quillfern::test::EditorHost first, second;
    first.open();
    second.open();
    ASSERT_NE (first.shell, nullptr);
    ASSERT_NE (second.shell, nullptr);

    // Serves as the reference for the three comparisons in this test, the last of them made after
    // the first editor has been closed and opened again.
    const auto before = snapshot (*second.shell);
    EXPECT_TRUE (sameImage (snapshot (*first.shell), before));

    // Destroys the first editor while the second stays open. Pumping messages afterwards gives
    // work queued by the closing a chance to run before the second is drawn again; shared fonts
    // released too early would show as a changed picture.
    first.shell.reset();
    quillfern::test::pumpMessages (20);
    EXPECT_TRUE (sameImage (snapshot (*second.shell), before));

    // A window opened after another closed draws the same picture again.
    first.open();
    EXPECT_TRUE (sameImage (snapshot (*first.shell), before));
}
} // namespace

namespace
{
// Follow and Note Restart follow their parameters like the rest of the output row.
TEST_F (EditorLayout, followAndNoteRestartFollowTheirParameters)
{
    auto& e = host.content();
    auto& tree = host.processor.valueTreeState;

    tree.getParameter ("Follow")->setValueNotifyingHost (0.4f);
    tree.getParameter ("NoteRestart")->setValueNotifyingHost (1.0f);
    // 0.4 of Follow's range reads as 40.0 %. The wait watches Follow alone, and Note Restart is
    // read right after it.
    quillfern::test::pumpMessagesUntil ([&] { return e.followSlider.getValueText() == "40.0 %"; });

    EXPECT_EQ (e.followSlider.getValueText(), "40.0 %");
    EXPECT_EQ (e.noteRestartSelector.getSelectedIndex(), 1);
    EXPECT_EQ (e.noteRestartCaption.getText(), "Note Restart");
}

// The editor's timer moves each depth slider's tick to where the processor's last block
// left that stage; a stage at depth 0 keeps its tick still at the centre.
TEST_F (EditorLayout, depthTicksFollowTheProcessedModulation)
{
    auto& e = host.content();
    auto& processor = host.processor;
    const auto set = [&] (const char* id, float plain) {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    set ("Speed", 10.0f);
    set ("PitchDepth", 100.0f);
    set ("FilterDepth", 0.0f);
    processor.reset();

    juce::MidiBuffer midi;
    std::vector<float> pitchTicks;

    for (int block = 0; block < 6; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processor.processBlock (buffer, midi);
        e.showLatest();

        ASSERT_TRUE (e.pitchDepthSlider.getLiveMarker().has_value());
        ASSERT_TRUE (e.filterDepthSlider.getLiveMarker().has_value());
        EXPECT_EQ (*e.pitchDepthSlider.getLiveMarker(), processor.liveAmounts[0].load());
        EXPECT_EQ (*e.filterDepthSlider.getLiveMarker(), 0.0f) << "depth 0: nothing moves";
        pitchTicks.push_back (*e.pitchDepthSlider.getLiveMarker());
    }

    EXPECT_NE (pitchTicks.front(), pitchTicks.back()) << "the tick moves with the generator";
    EXPECT_NE (pitchTicks.back(), 0.0f);
}
} // namespace

namespace
{
// The canvas draws the path the running generator takes, so it shows the attractor the
// current Character gives: at 0 % the motion has wound down onto a resting point; at 50 %
// and 100 % it spans the canvas, crossing between the two wings several times as often at 100 %.
TEST_F (EditorLayout, theCanvasShowsTheAttractorOfTheCurrentCharacter)
{
    struct Shown
    {
        float width, height; // of the newest points, on the canvas's 0..1 scale
        int wingChanges;     // over the whole trail, from well left of the middle to well right or back
    };

    const auto show = [] (float character) {
        quillfern::test::EditorHost fresh;
        auto& processor = fresh.processor;
        processor.valueTreeState.getParameter ("Character")->setValueNotifyingHost (character);
        processor.prepareToPlay (48000.0, 512);
        fresh.open();

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 20 * 48000 / 512; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        auto& e = fresh.content();
        e.showLatest();
        EXPECT_EQ (e.characterSlider.getValue(), character);

        const auto& canvas = e.canvas;
        auto xs = juce::Range<float>::emptyRange (canvas.trailX.back());
        auto zs = juce::Range<float>::emptyRange (canvas.trailZ.back());

        for (auto i = kTrailLength - 2000; i < kTrailLength; ++i)
        {
            xs = xs.getUnionWith (canvas.trailX[i]);
            zs = zs.getUnionWith (canvas.trailZ[i]);
        }

        int changes = 0, wing = 0;

        for (const auto x : canvas.trailX)
        {
            const auto now = x < 0.4f ? -1 : x > 0.6f ? 1
                                                      : wing;
            changes += wing != 0 && now != wing ? 1 : 0;
            wing = now;
        }

        return Shown { xs.getLength(), zs.getLength(), changes };
    };

    const auto settled = show (0.0f), classic = show (0.5f), wild = show (1.0f);

    EXPECT_LT (settled.width, 0.02f);
    EXPECT_LT (settled.height, 0.02f);
    EXPECT_EQ (settled.wingChanges, 0);

    for (const auto& moving : { classic, wild })
    {
        EXPECT_GT (moving.width, 0.5f);
        EXPECT_GT (moving.height, 0.5f);
    }

    EXPECT_GT (classic.wingChanges, 0);
    EXPECT_GT (wild.wingChanges, 2 * classic.wingChanges);
}
} // namespace
