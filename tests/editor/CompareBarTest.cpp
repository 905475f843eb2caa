#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"
#include "support/PresetTestSupport.h"

namespace
{
using namespace quillfern;

class CompareBar : public testing::Test
{
protected:
    void SetUp() override { host.open(); }

    float speed() { return host.processor.valueTreeState.getParameter (kParameter_Speed)->getValue(); }

    quillfern::test::EditorHost host;
};

// The compare's buttons fill the gap between the preset name and the arrows and cover
// nothing else.
TEST_F (CompareBar, theButtonsSitBetweenTheNameAndTheArrowsOverNothingElse)
{
    auto& e = host.content();
    auto& compare = e.compareController;

    EXPECT_GE (compare.switchButton.getX(), e.presetController.presetNameButton.getRight());
    EXPECT_LE (compare.copyButton.getRight(), e.presetController.previousButton.getX());

    for (auto* button : std::initializer_list<juce::Component*> { &compare.switchButton, &compare.copyButton })
        for (auto* other : e.getChildren())
        {
            if (other != button && other != &e.tooltipWindow)
            {
                EXPECT_FALSE (button->getBounds().intersects (other->getBounds())) << button->getTitle() << " and " << other->getTitle();
            }
        }
}

// The letter names the settings in use; a press switches, also from the keyboard, and the
// copy's name and tip follow the direction it copies in.
TEST_F (CompareBar, theLetterNamesTheActiveSettingsAndAPressSwitches)
{
    auto& e = host.content();
    auto& compare = e.compareController;

    quillfern::test::setPlainValue (host.processor, kParameter_Speed, 5.0f);
    const auto speedA = speed();

    struct Step
    {
        const char* press;
        const char* letter;
        const char* copyTitle;
    };

    const Step steps[] = {
        { "click", "B", "Copy B to A" },
        { "return", "A", "Copy A to B" },
        { "click", "B", "Copy B to A" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.press);

        if (juce::String (step.press) == "click")
            compare.switchButton.triggerClick();
        else
            ASSERT_TRUE (static_cast<juce::Component&> (compare.switchButton).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

        EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return compare.switchButton.displayText == step.letter; }, 1000));
        EXPECT_EQ (compare.switchButton.createAccessibilityHandler()->getTitle(), juce::String ("Compare: ") + step.letter);
        EXPECT_TRUE (compare.switchButton.getTooltip().contains (juce::String ("settings ") + step.letter + " are in use"));
        EXPECT_EQ (compare.copyButton.getTitle(), step.copyTitle);
        EXPECT_EQ (compare.copyButton.getTooltip(), juce::String ("Copy settings ") + juce::String (step.copyTitle).fromFirstOccurrenceOf ("Copy ", false, false));
    }

    // B started as A's copy and was never edited.
    EXPECT_EQ (speed(), speedA);
    quillfern::test::setPlainValue (host.processor, kParameter_Speed, 0.5f);
    compare.buttonClicked (&compare.switchButton);
    EXPECT_EQ (speed(), speedA);

    // The copy gives B A's settings.
    compare.buttonClicked (&compare.copyButton);
    compare.buttonClicked (&compare.switchButton);
    EXPECT_EQ (compare.switchButton.displayText, "B");
    EXPECT_EQ (speed(), speedA);
}

// A host that restores a state while the window is open sees the letter follow it.
TEST_F (CompareBar, theLetterFollowsARestoredState)
{
    auto& compare = host.content().compareController;
    host.processor.abCompare.switchSlot();
    juce::MemoryBlock inB;
    host.processor.getStateInformation (inB);

    QuillfernTemplateAudioProcessor fresh;
    juce::MemoryBlock inA;
    fresh.getStateInformation (inA);

    host.processor.setStateInformation (inA.getData(), (int) inA.getSize());
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return compare.switchButton.displayText == "A"; }, 1000));

    host.processor.setStateInformation (inB.getData(), (int) inB.getSize());
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return compare.switchButton.displayText == "B"; }, 1000));
}

// The letter draws in the bar's white, the copy in its icon style.
TEST_F (CompareBar, theButtonsDrawInThePresetBarsColour)
{
    auto& e = host.content();

    for (auto* button : std::initializer_list<juce::Component*> { &e.compareController.switchButton, &e.compareController.copyButton })
    {
        const auto image = e.createComponentSnapshot (button->getBounds(), false);
        int whitePixels = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                whitePixels += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

        EXPECT_GT (whitePixels, 10) << button->getTitle();
    }
}
} // namespace
