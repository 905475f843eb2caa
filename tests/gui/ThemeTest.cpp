/*
 * Pins the look of the user interface to literal values: palette colours as packed ARGB, colour
 * identifiers as integers, and fonts by family, style, point height and metrics. The tests read
 * the theme's global objects directly and share no fixture. The last test goes further and loads
 * the same embedded font data a second time, past the theme, to get reference metrics for the
 * global fonts.
 */
#include "GuiTestSupport.h"

#include "gui/Theme.h"

#include "OrvelBinaryData.h"

using namespace quillfern;

TEST (Theme, PaletteHoldsItsColours)
{
    const struct
    {
        const juce::Colour& colour;
        // Packed as 0xAARRGGBB. In darkWhite, 0x26dcdcdc, the colour part equals that of white and
        // only the alpha differs: 0x26 is 38 of 255, about 15 %.
        juce::uint32 argb;
    } palette[] {
        { Colours::background, 0xff2a2a2a },
        { Colours::white, 0xffdcdcdc },
        { Colours::darkWhite, 0x26dcdcdc },
        { Colours::grey, 0xff808080 },
        { Colours::dark, 0xff404040 },
        { Colours::black, 0xff1c1c1c },
        { Colours::red, 0xffe65758 },
        { Colours::darkRed, 0x26e65758 },
        { Colours::orange, 0xfff4824b },
        { Colours::darkOrange, 0x26f4824b },
        { Colours::yellow, 0xffd9e360 },
        { Colours::darkYellow, 0x26d9e360 },
        { Colours::green, 0xff7fee48 },
        { Colours::darkGreen, 0x267fee48 },
        { Colours::blue, 0xff52b4eb },
        { Colours::darkBlue, 0x2652b4eb },
        { Colours::vividBlue, 0xff59c3ff },
        { Colours::lightGrey, 0xffa0a0a0 },
    };

    for (const auto& entry : palette)
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << juce::String::toHexString (entry.argb);
}

TEST (Theme, ColourIdentifiersKeepTheirValues)
{
    // Literals on purpose: comparing with the header's own names would still pass after a
    // renumbering.
    EXPECT_EQ (buttonColourId, 0x2000100);
    EXPECT_EQ (buttonDownColourId, 0x2000101);
    EXPECT_EQ (controlColourId, 0x2000300);
    EXPECT_EQ (controlDimColourId, 0x2000301);
    EXPECT_EQ (connectorColourId, 0x2000400);
    EXPECT_EQ (connectorDimColourId, 0x2000401);
}

TEST (Theme, FontsComeFromTheEmbeddedFacesAtTheirPointHeights)
{
    // Both weights report the same family name, so only the style checked below tells the two
    // faces apart.
    EXPECT_EQ (Fonts::DINosaur.getTypefaceName(), "Inter");
    EXPECT_EQ (Fonts::DINosaurBold.getTypefaceName(), "Inter");
    EXPECT_EQ (Fonts::DINosaur.getTypefaceStyle(), "Regular");
    EXPECT_EQ (Fonts::DINosaurBold.getTypefaceStyle(), "Semi Bold");

    // The point height is the font's height multiplied by a factor from its typeface, so rounding
    // is allowed for with a tolerance of 0.001 points.
    EXPECT_NEAR (Fonts::label.getHeightInPoints(), 11.0f, 1.0e-3f);
    EXPECT_NEAR (Fonts::title.getHeightInPoints(), 13.0f, 1.0e-3f);
    EXPECT_NEAR (Fonts::selector.getHeightInPoints(), 10.0f, 1.0e-3f);
    // Equal pointers show that the sized font shares the typeface object and did not fall back to
    // another face.
    EXPECT_EQ (Fonts::label.getTypefacePtr(), Fonts::DINosaur.getTypefacePtr());
    EXPECT_EQ (Fonts::selector.getTypefacePtr(), Fonts::DINosaurBold.getTypefacePtr());

    // The faces really carry outlines: a glyph renders as a non-empty path.
    for (const auto& font : { Fonts::label, Fonts::selector })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "A", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.isEmpty());
    }
}

TEST (Theme, FontsMeasureLikeTheEmbeddedFacesLoadedDirectly)
{
    // The fonts exist before the faces are first loaded; their metrics must
    // still be those of the faces themselves.
    const struct
    {
        const juce::Font& font;
        const char* data;
        int size;
        const char* style;
    } faces[] {
        { Fonts::DINosaur, OrvelBinaryData::InterRegular_otf, OrvelBinaryData::InterRegular_otfSize, "Regular" },
        { Fonts::DINosaurBold, OrvelBinaryData::InterSemiBold_otf, OrvelBinaryData::InterSemiBold_otfSize, "Semi Bold" },
    };

    for (const auto& face : faces)
    {
        // Made straight from the font bytes, so its metrics do not depend on when or how the
        // theme's fonts were set up.
        const auto direct = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
        auto embedded = face.font.getTypefacePtr();

        EXPECT_EQ (direct->getName(), "Inter");
        EXPECT_EQ (direct->getStyle(), face.style);
        EXPECT_FLOAT_EQ (embedded->getHeightToPointsFactor(), direct->getHeightToPointsFactor());
        EXPECT_FLOAT_EQ (embedded->getAscent(), direct->getAscent());
        EXPECT_FLOAT_EQ (embedded->getStringWidth ("Orvel " ORVEL_VERSION_STRING), direct->getStringWidth ("Orvel " ORVEL_VERSION_STRING));
    }
}
