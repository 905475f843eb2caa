#include "GuiTestSupport.h"

#include "gui/Quillfern_Selector.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// Filter source defaults to Y, so resets and clicks on X or Z are told apart.
// At 70 x 19 with three choices the cells are 22.67 pixels wide, 2 apart, from x 1.
class SelectorTest : public WidgetTest
{
protected:
    SelectorTest() { selector.setSize (70, 19); }

    float choice() { return parameter (kParameter_FilterSource).convertFrom0to1 (normalised (kParameter_FilterSource)); }

    Quillfern_Selector selector { processor.valueTreeState, kParameter_FilterSource };
};

constexpr float kCellPitch = 68.0f / 3.0f + 2.0f;
constexpr float kGapX = 1.0f + 68.0f / 3.0f + 1.0f; // between the first and second cell

// True when some opaque pixel inside the circle of cell i is darker than the
// fill: the dim label drawn on the filled circle.
bool hasDimLabel (const juce::Image& image, int i)
{
    const auto left = (int) (1.0f + kCellPitch * (float) i);

    for (int y = 3; y < 16; ++y)
        for (int x = left + 3; x < left + 14; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() == 255 && pixel.getBrightness() < Colours::white.getBrightness() - 0.2f)
                return true;
        }

    return false;
}
} // namespace

TEST_F (SelectorTest, SelectedCircleIsFilledWithItsLabelInTheDimColour)
{
    for (const auto selected : { 0, 2 })
    {
        setNormalised (kParameter_FilterSource, (float) selected / 2.0f);
        const auto image = renderImage (selector);

        for (int i = 0; i < 3; ++i)
        {
            // Left interior of the circle, clear of the centred label.
            const auto interior = image.getPixelAt ((int) (1.0f + kCellPitch * (float) i) + 3, 9);

            if (i == selected)
            {
                EXPECT_TRUE (coloursNear (interior, Colours::white)) << selected << " " << i;
                EXPECT_TRUE (hasDimLabel (image, i)) << selected << " " << i;
            }
            else
            {
                EXPECT_EQ (interior.getAlpha(), 0) << selected << " " << i;
                EXPECT_FALSE (hasDimLabel (image, i)) << selected << " " << i;
            }
        }
    }
}

TEST_F (SelectorTest, PressesSelectByCell)
{
    const struct
    {
        const char* name;
        float start, x;
        int clicks;
        juce::ModifierKeys mods;
        float expected;
        std::vector<float> hostValues; // normalised values the host saw
    } cases[] {
        { "third circle", 0.5f, 2.0f * kCellPitch + 10.0f, 1, leftButton(), 2.0f, { 1.0f } },
        { "first circle", 0.5f, 5.0f, 1, leftButton(), 0.0f, { 0.0f } },
        { "gap", 0.5f, kGapX, 1, leftButton(), 1.0f, {} },
        { "right of the last cell", 0.5f, 73.5f, 1, leftButton(), 1.0f, {} },
        { "double click resets, then selects", 1.0f, 5.0f, 2, leftButton(), 0.0f, { 0.5f, 0.0f } },
        { "Alt-click in a gap resets", 1.0f, kGapX, 1, alt(), 1.0f, { 0.5f } },
    };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_FilterSource, c.start);
        HostRecorder host (parameter (kParameter_FilterSource));

        click (selector, c.x, c.mods, c.clicks);

        EXPECT_EQ (choice(), c.expected) << c.name;
        EXPECT_EQ (selector.getSelectedIndex(), (int) c.expected) << c.name;
        EXPECT_EQ (host.values, c.hostValues) << c.name;
        expectChangesInsideGestures (host);
    }
}

TEST_F (SelectorTest, HostChangeMovesTheFilledCircle)
{
    setNormalised (kParameter_FilterSource, 0.0f);
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    setNormalised (kParameter_FilterSource, 1.0f);
    EXPECT_EQ (selector.getSelectedIndex(), 2);
}

TEST_F (SelectorTest, UnboundSelectorDrawsNothingAndIgnoresClicks)
{
    Quillfern_Selector unbound (processor.valueTreeState, "NoSuchParameter");
    unbound.setSize (70, 19);

    EXPECT_TRUE (isEmpty (renderImage (unbound)));
    click (unbound, 5.0f);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
    click (unbound, 60.0f);
    EXPECT_EQ (unbound.getSelectedIndex(), 0);
}
