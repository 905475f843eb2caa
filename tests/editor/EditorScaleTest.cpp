#include <gtest/gtest.h>

#include "EditorTestHelpers.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using Size = std::pair<int, int>;

struct Step
{
    float scale;
    std::optional<Size> size; // only where the truncated size is known independently
};

struct ScaleCase
{
    const char* name;
    std::optional<double> stored; // "EditorScale" before the window opens
    Step opened;
    int direction; // +1 clicks scale-up, -1 scale-down
    std::vector<Step> afterClicks;
};

void PrintTo (const ScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

void expectStep (const QuillfernTemplateAudioProcessorEditor& shell, const Step& step)
{
    EXPECT_NEAR (shell.editorInfo.scale, step.scale, 1.0e-6f);

    if (step.size)
    {
        EXPECT_EQ (Size (shell.getWidth(), shell.getHeight()), *step.size);
    }
}

class EditorScale : public testing::TestWithParam<ScaleCase>
{
protected:
    void click (juce::Button& button)
    {
        button.triggerClick(); // delivered through the message loop, as a real press is
        quillfern::test::pumpMessages (20);
    }

    quillfern::test::EditorHost host;
};

TEST_P (EditorScale, cornerButtonsStepAndClampTheWindowSize)
{
    const auto& c = GetParam();

    if (c.stored)
        host.processor.preferenceManager.setPreference ("EditorScale", *c.stored);

    host.open();
    auto& shell = *host.shell;
    auto& content = host.content();
    expectStep (shell, c.opened);

    auto& button = c.direction > 0 ? content.scaleUpButton : content.scaleDownButton;

    for (size_t i = 0; i < c.afterClicks.size(); ++i)
    {
        click (button);
        SCOPED_TRACE ("click " + std::to_string (i + 1));
        expectStep (shell, c.afterClicks[i]);
        EXPECT_TRUE (shell.isVisible());

        // The content keeps laying itself out at the base size; only its transform changes.
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 610, 476));
        EXPECT_TRUE (content.getTransform() == juce::AffineTransform::scale (shell.editorInfo.scale));
        EXPECT_NEAR (host.processor.preferenceManager.getPreference ("EditorScale", -1.0), (double) shell.editorInfo.scale, 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Steps, EditorScale,
    testing::Values (
        ScaleCase { "upFromDefault", std::nullopt, { 1.0f, Size { 610, 476 } }, +1, { { 1.2f, Size { 732, 571 } }, { 1.4f, Size { 854, 666 } }, { 1.6f, Size { 976, 761 } }, { 1.8f, Size { 1098, 856 } }, { 2.0f, Size { 1220, 952 } }, { 2.0f, Size { 1220, 952 } } } },
        ScaleCase { "downFromDefault", std::nullopt, { 1.0f, Size { 610, 476 } }, -1, { { 0.8f, Size { 488, 380 } }, { 0.8f, Size { 488, 380 } } } },
        ScaleCase { "upFromStored1_5", 1.5, { 1.5f, Size { 915, 714 } }, +1, { { 1.7f, Size { 1037, 809 } }, { 1.9f, Size { 1159, 904 } }, { 2.0f, Size { 1220, 952 } } } },
        ScaleCase { "storedTooSmall", 0.5, { 0.8f, Size { 488, 380 } }, +1, { { 1.0f, Size { 610, 476 } } } },
        ScaleCase { "storedTooLarge", 3.0, { 2.0f, Size { 1220, 952 } }, -1, { { 1.8f, Size { 1098, 856 } } } },
        ScaleCase { "downFromTheTop", 2.0, { 2.0f, Size { 1220, 952 } }, -1, { { 1.8f, Size { 1098, 856 } }, { 1.6f, Size { 976, 761 } }, { 1.4f, Size { 854, 666 } }, { 1.2f, Size { 732, 571 } }, { 1.0f, Size { 610, 476 } }, { 0.8f, Size { 488, 380 } } } },
        ScaleCase { "downFromStored1_3", 1.3, { 1.3f, std::nullopt }, -1, { { 1.1f, std::nullopt }, { 0.9f, std::nullopt }, { 0.8f, Size { 488, 380 } } } }),
    [] (const testing::TestParamInfo<ScaleCase>& param) { return std::string (param.param.name); });

juce::String storedScaleText()
{
    const auto xml = juce::XmlDocument::parse (quillfern::test::userSettingsFile());

    if (xml == nullptr)
        return "(no settings file)";

    auto* value = xml->getChildByAttribute ("name", "EditorScale");
    return value != nullptr ? value->getStringAttribute ("val") : "(no EditorScale)";
}

// Each scale is a whole number of steps from 1.0, so a trip to the top and back lands on
// exactly the sizes of the way up, and the file holds the scale as a person would write it.
TEST (EditorScaleSteps, aRoundTripReturnsToTheSameSizesAndTheFileHoldsTheDecimal)
{
    quillfern::test::EditorHost host;
    host.open();
    EXPECT_FALSE (quillfern::test::userSettingsFile().exists()) << "opening alone writes nothing";

    const struct
    {
        int direction;
        const char* text;
        Size size;
    } clicks[] = {
        { +1, "1.2", { 732, 571 } },
        { +1, "1.4", { 854, 666 } },
        { +1, "1.6", { 976, 761 } },
        { +1, "1.8", { 1098, 856 } },
        { +1, "2.0", { 1220, 952 } },
        { +1, "2.0", { 1220, 952 } },
        { -1, "1.8", { 1098, 856 } },
        { -1, "1.6", { 976, 761 } },
        { -1, "1.4", { 854, 666 } },
        { -1, "1.2", { 732, 571 } },
        { -1, "1.0", { 610, 476 } },
        { -1, "0.8", { 488, 380 } },
        { +1, "1.0", { 610, 476 } },
    };

    auto& content = host.content();

    for (const auto& click : clicks)
    {
        content.buttonClicked (click.direction > 0 ? &content.scaleUpButton : &content.scaleDownButton);
        SCOPED_TRACE (click.text);
        EXPECT_EQ (storedScaleText(), click.text);
        EXPECT_EQ (Size (host.shell->getWidth(), host.shell->getHeight()), click.size);
    }

    EXPECT_EQ (host.shell->editorInfo.scale, 1.0f);
    EXPECT_DOUBLE_EQ (host.processor.preferenceManager.getPreference ("EditorScale", 0.0), 1.0);

    // A new window opens at the remembered scale.
    content.buttonClicked (&content.scaleUpButton);
    content.buttonClicked (&content.scaleUpButton);
    host.shell.reset();
    host.open();
    EXPECT_EQ (Size (host.shell->getWidth(), host.shell->getHeight()), Size (854, 666));
}

// The clamp may leave the scale as it was; the click still writes it, so a value changed
// behind the window's back is put right.
TEST (EditorScaleSteps, clampedClickStillWritesTheScale)
{
    quillfern::test::EditorHost host;
    host.processor.preferenceManager.setPreference ("EditorScale", 2.0);
    host.open();

    host.processor.preferenceManager.setPreference ("EditorScale", 1.0);
    host.content().buttonClicked (&host.content().scaleUpButton);

    EXPECT_EQ (host.shell->getWidth(), 1220);
    EXPECT_DOUBLE_EQ (host.processor.preferenceManager.getPreference ("EditorScale", 0.0), 2.0);
}

// A settings file edited by hand: text that is not a number reads as 0 (or, for "nan", as
// NaN) and opens at the smallest scale; "inf" is clamped to the largest.
TEST (EditorScaleSteps, storedTextThatIsNotANumberIsClamped)
{
    const std::pair<const char*, Size> cases[] = {
        { "large", { 488, 380 } },
        { "nan", { 488, 380 } },
        { "inf", { 1220, 952 } },
    };

    for (const auto& [text, size] : cases)
    {
        SCOPED_TRACE (text);
        const auto file = quillfern::test::userSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"EditorScale\" val=\""
                                           + juce::String (text) + "\"/></PROPERTIES>\n"));
        quillfern::test::EditorHost host;
        host.open();

        EXPECT_EQ (Size (host.shell->getWidth(), host.shell->getHeight()), size);
        host.content().buttonClicked (&host.content().scaleUpButton);
        EXPECT_TRUE (std::isfinite (host.shell->editorInfo.scale));
    }
}

TEST (EditorScaleSteps, otherButtonsLeaveTheScaleAlone)
{
    quillfern::test::EditorHost host;
    host.open();
    host.content().buttonClicked (&host.content().presetController.nextButton);

    EXPECT_EQ (host.shell->getWidth(), 610);
    EXPECT_FALSE (quillfern::test::userSettingsFile().exists());
}
} // namespace

// The size cannot be remembered: the user hears about it once, and the window still resizes.
TEST (EditorScaleSteps, aScaleThatCannotBeSavedIsReportedOnceWithTheReason)
{
    // A plain file where the settings folder's parent belongs: the folder cannot be made.
    const auto blocker = quillfern::test::userSettingsFile().getParentDirectory().getParentDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    quillfern::test::EditorHost host;
    std::vector<juce::String> alerts;
    host.processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions& options) { alerts.push_back (options.getMessage()); };
    host.open();

    for (int click = 0; click < 3; ++click)
        host.content().buttonClicked (&host.content().scaleUpButton);

    EXPECT_EQ (host.shell->getWidth(), 976);
    ASSERT_EQ (alerts.size(), 1u) << "said once, not on every click";
    EXPECT_TRUE (alerts[0].contains (quillfern::test::userSettingsFile().getFullPathName())) << alerts[0];
    EXPECT_TRUE (alerts[0].contains ("could not be created")) << alerts[0];
    EXPECT_TRUE (blocker.existsAsFile());
}
