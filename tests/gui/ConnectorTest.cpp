/*
 * Checks that the connector is painted in one colour while its depth parameter sits at 0.5 and in
 * another at the other depths tried, and that clicks leave the parameter alone. The fixture gives
 * the two states yellow and blue, so a rendered image tells which was painted. The drawing test
 * sets the parameter, renders the component and judges it by its most opaque pixel.
 */
#include "GuiTestSupport.h"

#include "gui/Quillfern_Connector.h"
#include "gui/Theme.h"
#include "processor/ParameterIds.h"

using namespace quillfern;
using namespace quillfern::test;

namespace
{
// The colour of the most opaque pixel, i.e. the chevron's core.
juce::Colour strongestPixel (const juce::Image& image)
{
    // Starts at alpha 0, so an image with nothing drawn comes back transparent and fails the
    // caller's alpha check.
    juce::Colour strongest;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    return strongest;
}
} // namespace

class ConnectorTest : public WidgetTest
{
protected:
    ConnectorTest()
    {
        connector.setSize (19, 19);
        connector.setColour (connectorColourId, Colours::yellow);
        connector.setColour (connectorDimColourId, Colours::blue);
    }

    Quillfern_Connector connector { processor.valueTreeState, kParameter_FilterDepth };
};

TEST_F (ConnectorTest, LightsOnlyWhileTheDepthIsOffCentre)
{
    const struct
    {
        float depth;
        juce::Colour expected;
    } cases[] { { 0.5f, Colours::blue }, { 0.0f, Colours::yellow }, { 1.0f, Colours::yellow }, { 0.51f, Colours::yellow } };

    for (const auto& c : cases)
    {
        setNormalised (kParameter_FilterDepth, c.depth); // as a preset load or the host would
        const auto pixel = strongestPixel (renderImage (connector));
        EXPECT_GT (pixel.getAlpha(), 200) << c.depth;
        // Alpha was checked on its own above; forcing it to 255 leaves only the colour to compare.
        EXPECT_TRUE (coloursNear (pixel.withAlpha ((juce::uint8) 255), c.expected)) << c.depth << " " << pixel.toDisplayString (true);
    }
}

TEST_F (ConnectorTest, DefaultColoursAreGreyAndClicksDoNothing)
{
    Quillfern_Connector plain (processor.valueTreeState, kParameter_FilterDepth);
    EXPECT_EQ (plain.findColour (connectorColourId), Colours::grey);
    EXPECT_EQ (plain.findColour (connectorDimColourId), Colours::grey);

    plain.setSize (19, 19);
    const auto before = normalised (kParameter_FilterDepth);
    click (plain, 9.0f);
    click (plain, 9.0f, leftButton(), 2);
    EXPECT_EQ (normalised (kParameter_FilterDepth), before);
}
