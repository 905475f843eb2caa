#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "gui/Theme.h"

namespace
{
using namespace quillfern;

// GoogleTest builds a new fixture object for each test, so a value editor or tip shown by one test
// does not carry over into the next.
class EditorHandEditing : public testing::Test
{
protected:
    void SetUp() override { host.open(); }

    quillfern::test::EditorHost host;
};

TEST_F (EditorHandEditing, TabVisitsTheControlsInReadingOrder)
{
    auto& e = host.content();
    auto& bar = e.presetController;

    const std::vector<juce::Component*> readingOrder {
        &e.scaleDownButton,
        &bar.presetNameButton,
        &e.compareController.switchButton,
        &e.compareController.copyButton,
        &bar.previousButton,
        &bar.nextButton,
        &bar.loadButton,
        &bar.saveButton,
        &e.speedSlider,
        &e.characterSlider,
        &e.intensitySlider,
        &e.pitchSourceSelector,
        &e.pitchDepthSlider,
        &e.filterSourceSelector,
        &e.filterDepthSlider,
        &e.flangerSourceSelector,
        &e.flangerDepthSlider,
        &e.levelSourceSelector,
        &e.levelDepthSlider,
        &e.panSourceSelector,
        &e.panDepthSlider,
        &e.motionSelector,
        &e.seedSlider,
        &e.randomSeedButton,
        &e.syncSelector,
        &e.rateSlider,
        &e.followSlider,
        &e.mixSlider,
        &e.noteRestartSelector,
        &e.outputSlider,
        &e.scaleUpButton,
    };

    EXPECT_TRUE (e.isKeyboardFocusContainer());
    const auto traverser = e.createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getAllComponents (&e), readingOrder);

    // Tab from each control reaches the next one; from the last it comes round to the first.
    for (size_t i = 0; i + 1 < readingOrder.size(); ++i)
        EXPECT_EQ (traverser->getNextComponent (readingOrder[i]), readingOrder[i + 1]) << i;

    EXPECT_EQ (traverser->getPreviousComponent (&e.pitchDepthSlider), &e.pitchSourceSelector);

    // Showing a slider's value editor puts it in the order right after its slider.
    e.speedSlider.showValueEditor();
    EXPECT_EQ (traverser->getNextComponent (&e.speedSlider), &e.speedSlider.getValueEditor());
}

TEST_F (EditorHandEditing, EveryControlAndIconHasATitleAndATooltip)
{
    auto& e = host.content();
    auto& bar = e.presetController;

    const struct
    {
        juce::Component& control;
        const char* title;
    } controls[] = {
        { e.scaleDownButton, "Smaller window" },
        { e.scaleUpButton, "Larger window" },
        { bar.presetNameButton, "Preset" },
        { bar.previousButton, "Previous preset" },
        { bar.nextButton, "Next preset" },
        { bar.loadButton, "Load preset" },
        { bar.saveButton, "Save preset" },
        { e.compareController.switchButton, "Compare" },
        { e.compareController.copyButton, "Copy A to B" },
        { e.canvas, "Modulation path" },
        { e.speedSlider, "Speed" },
        { e.characterSlider, "Character" },
        { e.intensitySlider, "Intensity" },
        { e.pitchSourceSelector, "Pitch source" },
        { e.pitchConnector, "Pitch link" },
        { e.pitchDepthSlider, "Pitch depth" },
        { e.filterSourceSelector, "Filter source" },
        { e.filterDepthSlider, "Filter depth" },
        { e.flangerDepthSlider, "Flanger depth" },
        { e.levelDepthSlider, "Level depth" },
        { e.panSourceSelector, "Pan source" },
        { e.panConnector, "Pan link" },
        { e.panDepthSlider, "Pan depth" },
        { e.mixSlider, "Mix" },
        { e.outputSlider, "Output" },
        { e.followSlider, "Follow" },
        { e.noteRestartSelector, "Note Restart" },
    };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.control.getTitle(), c.title);

        auto* client = dynamic_cast<juce::TooltipClient*> (&c.control);
        ASSERT_NE (client, nullptr);
        EXPECT_TRUE (client->getTooltip().isNotEmpty());
        EXPECT_EQ (c.control.getHelpText(), client->getTooltip()) << "read out as the help";
    }

    // What the icons do is in their tips.
    EXPECT_TRUE (bar.loadButton.getTooltip().containsIgnoreCase ("preset folder"));
    EXPECT_TRUE (bar.saveButton.getTooltip().containsIgnoreCase ("save"));
    EXPECT_TRUE (e.scaleUpButton.getTooltip().containsIgnoreCase ("larger"));
    EXPECT_TRUE (e.scaleDownButton.getTooltip().containsIgnoreCase ("smaller"));
}

TEST_F (EditorHandEditing, AccessibilityHandlersNameTheControlsAndReadTheirValues)
{
    auto& e = host.content();

    const struct
    {
        Quillfern_SliderBase& slider;
        const char* title;
        const char* valueText;
    } sliders[] = {
        { e.speedSlider, "Speed", "1.00 Hz" },
        { e.characterSlider, "Character", "50.0 %" },
        { e.intensitySlider, "Intensity", "100.0 %" },
        { e.pitchDepthSlider, "Pitch depth", "0.0 %" },
        { e.levelDepthSlider, "Level depth", "+100.0 %" },
        { e.mixSlider, "Mix", "100.0 %" },
        { e.outputSlider, "Output", "0.0 dB" },
        { e.followSlider, "Follow", "0.0 %" },
    };

    for (const auto& s : sliders)
    {
        SCOPED_TRACE (s.title);
        const auto handler = s.slider.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), s.title);
        EXPECT_TRUE (handler->getHelp().isNotEmpty());
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), s.valueText);
    }

    const auto source = e.flangerSourceSelector.createAccessibilityHandler();
    EXPECT_EQ (source->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (source->getTitle(), "Flanger source");
    EXPECT_EQ (source->getValueInterface()->getCurrentValueAsString(), "Z");

    const auto noteRestart = e.noteRestartSelector.createAccessibilityHandler();
    EXPECT_EQ (noteRestart->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (noteRestart->getTitle(), "Note Restart");
    EXPECT_EQ (noteRestart->getValueInterface()->getCurrentValueAsString(), "Off");

    EXPECT_EQ (e.presetController.presetNameButton.createAccessibilityHandler()->getTitle(), "Preset: Default");
}
} // namespace

namespace
{
// The tip shows inside the editor, in the theme's colours, and scales with it.
TEST_F (EditorHandEditing, TooltipsShowInsideTheEditorInTheTheme)
{
    auto& e = host.content();
    const auto tip = e.presetController.saveButton.getTooltip();
    // displayTip takes a screen position, hence the conversion from the editor's coordinates.
    // Calling it directly shows the tip without a mouse hovering or a delay passing.
    e.tooltipWindow.displayTip (e.localPointToGlobal (juce::Point<int> (400, 60)), tip);

    EXPECT_TRUE (e.tooltipWindow.isVisible());
    EXPECT_EQ (e.tooltipWindow.getParentComponent(), &e);
    EXPECT_TRUE (e.getLocalBounds().contains (e.tooltipWindow.getBounds()));
    EXPECT_GT (e.tooltipWindow.getWidth(), 40);

    // Taken from the editor over the tip's area, so the picture holds the tip as it appears on top
    // of the other controls. Pixel coordinates count from the tip's top left corner.
    const auto image = e.createComponentSnapshot (e.tooltipWindow.getBounds(), false);
    // Column 3 at half height lies left of the columns searched for text below, so it samples the
    // tip's ground.
    const auto inside = image.getPixelAt (3, image.getHeight() / 2);
    EXPECT_EQ (inside.getARGB(), Colours::black.getARGB()) << inside.toDisplayString (true);

    int textPixels = 0;

    // A pixel brighter than 0.5 counts as text. The outer four columns on the left and right are
    // left out, so nothing drawn there adds to the count.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 4; x < image.getWidth() - 4; ++x)
            textPixels += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    EXPECT_GT (textPixels, 30) << "the tip's text is drawn light on the dark ground";

    e.tooltipWindow.hideTip();
    EXPECT_FALSE (e.tooltipWindow.isVisible());
}
} // namespace
