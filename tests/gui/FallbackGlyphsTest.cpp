#include "GuiTestSupport.h"

#include "gui/FallbackGlyphs.h"
#include "gui/Theme.h"
#include "support/TextImages.h"

#include "OrvelBinaryData.h"

using namespace quillfern;

namespace
{
// Characters of preset names that the embedded faces lack; the test machine has typefaces
// for them (the setup script installs DejaVu Sans and Droid Sans Fallback).
const juce::juce_wchar kMissingFromInter[] = { 0x2602 /* ☂ */, 0x65e5 /* 日 */, 0x672c /* 本 */, 0x8a9e /* 語 */ };

// No typeface maps a noncharacter, so this draws the placeholder box.
constexpr juce::juce_wchar kNoCharacter = 0x10ffff;

juce::Image drawText (const juce::String& text, const juce::Font& font)
{
    return quillfern::test::drawText (text, font, 60, 24);
}

using quillfern::test::differingPixels;

juce::Typeface::Ptr rawEmbeddedFace()
{
    return juce::Typeface::createSystemTypefaceFor (OrvelBinaryData::InterRegular_otf, (size_t) OrvelBinaryData::InterRegular_otfSize);
}
} // namespace

TEST (FallbackGlyphs, TellsAGlyphOfTheFaceFromItsPlaceholder)
{
    auto face = rawEmbeddedFace();

    for (const auto c : { (juce::juce_wchar) 'A', (juce::juce_wchar) 0xe9 /* é */, (juce::juce_wchar) ' ' })
        EXPECT_TRUE (FallbackGlyphs::hasGlyph (*face, c)) << (int) c;

    for (const auto c : kMissingFromInter)
        EXPECT_FALSE (FallbackGlyphs::hasGlyph (*face, c)) << (int) c;

    FallbackGlyphs fallback;

    for (const auto c : kMissingFromInter)
    {
        const auto chosen = fallback.typefaceFor (c);
        ASSERT_NE (chosen, nullptr) << (int) c;
        EXPECT_TRUE (FallbackGlyphs::hasGlyph (*chosen, c)) << chosen->getName();
        EXPECT_FALSE (chosen->getName().startsWith ("Inter"));
    }

    EXPECT_EQ (fallback.typefaceFor (kNoCharacter), nullptr);
}

// None of these draws the box of a character no font has.
TEST (FallbackGlyphs, ThemeFontsDrawCharactersTheEmbeddedFacesLack)
{
    for (const auto& font : { Fonts::label, Fonts::title, Fonts::selector })
    {
        const auto box = drawText (juce::String::charToString (kNoCharacter), font);
        ASSERT_FALSE (quillfern::test::isEmpty (box)) << "the placeholder is drawn";

        for (const auto c : kMissingFromInter)
        {
            const auto drawn = drawText (juce::String::charToString (c), font);
            EXPECT_FALSE (quillfern::test::isEmpty (drawn)) << (int) c;
            EXPECT_GT (differingPixels (drawn, box), 20) << (int) c << " is drawn as the box";
        }
    }
}

TEST (FallbackGlyphs, LatinTextKeepsTheEmbeddedFaceAndItsKerning)
{
    const auto text = juce::String ("AVATAR ") + juce::String::charToString (0x2602) + juce::String::charToString (0x65e5);
    juce::Array<int> glyphs, rawGlyphs;
    juce::Array<float> offsets, rawOffsets;

    Fonts::DINosaur.getTypefacePtr()->getGlyphPositions (text, glyphs, offsets);
    rawEmbeddedFace()->getGlyphPositions ("AVATAR ", rawGlyphs, rawOffsets);

    ASSERT_EQ (glyphs.size(), text.length());
    ASSERT_EQ (offsets.size(), text.length() + 1);

    for (int i = 0; i < rawGlyphs.size(); ++i)
    {
        EXPECT_EQ (glyphs[i], rawGlyphs[i]) << i;
        EXPECT_FLOAT_EQ (offsets[i + 1], rawOffsets[i + 1]) << i;
    }

    // The two borrowed glyphs take room after the Latin run, each with an outline of its own.
    EXPECT_GT (offsets[text.length() - 1], offsets[text.length() - 2]);
    EXPECT_GT (offsets[text.length()], offsets[text.length() - 1]);
    EXPECT_FLOAT_EQ (Fonts::DINosaur.getTypefacePtr()->getStringWidth (text), offsets.getLast());

    juce::Path umbrella, sun;
    EXPECT_TRUE (Fonts::DINosaur.getTypefacePtr()->getOutlineForGlyph (glyphs[text.length() - 2], umbrella));
    EXPECT_TRUE (Fonts::DINosaur.getTypefacePtr()->getOutlineForGlyph (glyphs[text.length() - 1], sun));
    EXPECT_FALSE (umbrella.isEmpty());
    EXPECT_FALSE (umbrella == sun);
}
