// What the editor's lettering needs to be read: captions on every control, contrast with
// the background, and room between each text and the outlines around it at the smallest scale.
#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "WidgetRender.h"
#include "gui/Theme.h"

#include <cmath>
#include <vector>

namespace
{
using namespace quillfern;

class EditorLegibility : public testing::Test
{
protected:
    void SetUp() override
    {
        host.open();
        ASSERT_NE (host.shell, nullptr);
    }

    quillfern::test::EditorHost host;
};

// WCAG 2's relative luminance and contrast ratio.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 value) {
        const auto v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

TEST (EditorContrast, wcagContrastRatioOfKnownPairs)
{
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1.0e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.01);
    EXPECT_NEAR (contrastRatio (Colours::grey, Colours::background), 3.63, 0.01) << "the title's grey before";
}

// Every text the editor shows as a label, in the colour it is drawn with, on the background
// the window paints; a held (dimmed) slider's text too, as it is still the value in use.
TEST_F (EditorLegibility, labelsStandOutFromTheBackgroundByAtLeast4Point5To1)
{
    auto& e = host.content();
    const auto text = [] (juce::Component& c, int id) { return c.findColour (id); };

    const struct
    {
        juce::Colour colour;
        const char* what;
    } texts[] {
        { text (e.titleLabel, juce::Label::textColourId), "title" },
        { text (e.motionCaption, juce::Label::textColourId), "Motion caption" },
        { text (e.syncCaption, juce::Label::textColourId), "Sync caption" },
        { text (e.speedSlider, controlColourId), "generator slider" },
        { text (e.characterSlider, controlColourId), "Character" },
        { text (e.panDepthSlider, controlColourId), "depth slider" },
        { text (e.mixSlider, controlColourId), "Mix" },
        { Colours::background.overlaidWith (text (e.speedSlider, controlColourId).withMultipliedAlpha (0.6f)),
          "Speed held by Sync" },
    };

    for (const auto& t : texts)
        EXPECT_GE (contrastRatio (t.colour, Colours::background), 4.5) << t.what << " " << t.colour.toDisplayString (true);

    // The opacity the held slider really draws with.
    e.speedSlider.holdAt (0.5f);
    EXPECT_FLOAT_EQ (e.speedSlider.getAlpha(), 0.6f);
}

TEST_F (EditorLegibility, selectorsInTheMotionRowCarryCaptionsInTheLabelStyle)
{
    auto& e = host.content();

    const struct
    {
        juce::Label& caption;
        Quillfern_Selector& selector;
        const char* text;
    } captions[] { { e.motionCaption, e.motionSelector, "Motion" }, { e.syncCaption, e.syncSelector, "Sync" } };

    for (const auto& c : captions)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (c.caption.isVisible());
        EXPECT_EQ (c.caption.getParentComponent(), &e);
        EXPECT_EQ (c.caption.getText(), c.text);
        EXPECT_EQ (c.caption.getFont(), Fonts::label) << "the sliders' label font";
        EXPECT_EQ (c.caption.findColour (juce::Label::textColourId), e.seedSlider.findColour (controlColourId))
            << "the colour the motion row's sliders draw their labels in";

        // Just above its selector, aligned with it, over no other control.
        const auto bounds = c.caption.getBounds();
        EXPECT_EQ (bounds.getX(), c.selector.getX());
        EXPECT_LE (bounds.getBottom(), c.selector.getY());
        EXPECT_GE (bounds.getBottom(), c.selector.getY() - 4);

        for (auto* child : e.getChildren())
        {
            if (child != &c.caption && child != &e.tooltipWindow)
            {
                EXPECT_FALSE (child->getBounds().intersects (bounds)) << child->getTitle() << " " << child->getBounds().toString();
            }
        }

        // Its text is drawn, whole, inside its bounds.
        const auto image = render::renderLayer (c.caption, 1.0f, render::Layer::text);
        auto inked = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        EXPECT_GT (inked, 20);
        EXPECT_LE (Fonts::label.getStringWidthFloat (c.text), (float) bounds.getWidth());
    }

    bool clicks = true, childClicks = true;
    e.motionCaption.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "clicks reach what lies below";
}

// Text pixels (at least a quarter opaque) on or next to an outline pixel: a pixel of the
// shapes at least a quarter opaque that borders a clearer one, so the rim of a filled
// circle counts but not its inside.
std::vector<juce::Point<int>> textTouchingOutlines (const juce::Image& text, const juce::Image& shapes)
{
    constexpr juce::uint8 opaque = 64;
    const auto w = shapes.getWidth(), h = shapes.getHeight();
    const auto inked = [&] (const juce::Image& image, int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && image.getPixelAt (x, y).getAlpha() >= opaque;
    };

    const auto isOutline = [&] (int x, int y) {
        return inked (shapes, x, y)
            && (! inked (shapes, x - 1, y) || ! inked (shapes, x + 1, y) || ! inked (shapes, x, y - 1) || ! inked (shapes, x, y + 1));
    };

    std::vector<juce::Point<int>> touching;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inked (text, x, y))
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (isOutline (x + dx, y + dy))
                        {
                            touching.push_back ({ x, y });
                            dx = dy = 2;
                        }

    return touching;
}

TEST (EditorLegibilityCheck, findsTextThatTouchesAnOutlineAndNotTextWithAGap)
{
    struct Boxed : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            g.drawRect (getLocalBounds(), 1);
            g.setFont (Fonts::label);
            g.drawText ("Restart", getLocalBounds().reduced (inset), juce::Justification::centred, false);
        }

        int inset = 0;
    } boxed;

    boxed.setSize (40, 14);
    const auto touching = [&] {
        return textTouchingOutlines (render::renderLayer (boxed, 0.8f, render::Layer::text),
                                     render::renderLayer (boxed, 0.8f, render::Layer::shapes));
    };

    EXPECT_FALSE (touching().empty());
    boxed.setSize (80, 30);
    boxed.inset = 4;
    EXPECT_TRUE (touching().empty());
}

// At scale 0.8, in every state a control shows text in (each choice chosen, the focus
// mark drawn, typed entry open), its text keeps a pixel's gap from its outlines.
TEST_F (EditorLegibility, noTextTouchesItsOutlineAtScalePoint8)
{
    auto& e = host.content();
    constexpr auto scale = 0.8f;

    const auto check = [&] (juce::Component& control, const juce::String& state) {
        const auto touching = textTouchingOutlines (render::renderLayer (control, scale, render::Layer::text),
                                                    render::renderLayer (control, scale, render::Layer::shapes));
        EXPECT_TRUE (touching.empty()) << control.getTitle() << " (" << state << "): " << touching.size() << " pixels, first at "
                                       << (touching.empty() ? juce::String() : touching.front().toString());
    };

    auto& tree = host.processor.valueTreeState;
    std::vector<juce::Component*> controls;

    for (auto* child : e.getChildren())
    {
        if (auto* selector = dynamic_cast<Quillfern_Selector*> (child))
        {
            const auto title = selector->getTitle();
            const auto id = title == "Motion" ? "Motion" : title == "Sync" ? "Sync"
                : title == "Note Restart"                                  ? "NoteRestart"
                                                                           : nullptr;
            auto* parameter = id != nullptr ? tree.getParameter (id) : nullptr;

            for (int i = 0; i < 3; ++i)
            {
                if (parameter != nullptr)
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jmin (i, parameter->getNumSteps() - 1)));
                else
                    selector->selectFromUser (i);

                check (*selector, "choice " + juce::String (i));
            }
        }

        if (dynamic_cast<Quillfern_SliderBase*> (child) != nullptr || dynamic_cast<Quillfern_Selector*> (child) != nullptr
            || child == &e.presetController.presetNameButton)
            controls.push_back (child);
    }

    ASSERT_EQ (controls.size(), 22u) << "every slider and selector, and the preset name";

    for (auto* control : controls)
    {
        check (*control, "plain");
        control->focusGained (juce::Component::focusChangedDirectly);
        check (*control, "focused");
        control->focusLost (juce::Component::focusChangedDirectly);

        if (auto* slider = dynamic_cast<Quillfern_SliderBase*> (control))
        {
            slider->showValueEditor();
            ASSERT_TRUE (slider->isValueEditorShowing());
            check (*control, "typing");
            slider->getValueEditor().onEscapeKey();
        }
    }
}
} // namespace
