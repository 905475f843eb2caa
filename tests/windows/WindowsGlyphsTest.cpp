#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/Quillfern_LookAndFeel.h"
#include "support/TextImages.h"

// Names in scripts the editor's faces lack, in the fonts the preset bar's boxes draw with:
// Windows' typefaces answer for a missing character differently from FreeType's.
namespace
{
// No typeface maps a noncharacter, so this draws the face's placeholder.
constexpr juce::juce_wchar kNoCharacter = 0x10ffff;

juce::Image drawText (const juce::String& text, const juce::Font& font)
{
    return quillfern::test::drawText (text, font, 60, 30);
}

using quillfern::test::differingPixels;

TEST (WindowsGlyphs, boxFontsDrawJapaneseNamesThroughTheFallback)
{
    quillfern::Quillfern_LookAndFeel look;
    const juce::Image empty (juce::Image::ARGB, 60, 30, true, juce::SoftwareImageType());
    const auto name = juce::String (juce::CharPointer_UTF8 ("\xe5\xa4\x95\xe6\x9a\xae\xe3\x82\x8c\xe3\x83\x89\xe3\x83\xaa\xe3\x83\x95\xe3\x83\x88")); // 夕暮れドリフト

    for (const auto& font : { look.getAlertWindowMessageFont(), look.getAlertWindowTitleFont(), look.getAlertWindowFont() })
    {
        const auto placeholder = drawText (juce::String::charToString (kNoCharacter), font);

        for (auto t = name.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            const auto drawn = drawText (juce::String::charToString (c), font);
            EXPECT_GT (differingPixels (drawn, empty), 20) << "U+" << juce::String::toHexString ((int) c) << " is not drawn";
            EXPECT_GT (differingPixels (drawn, placeholder), 20) << "U+" << juce::String::toHexString ((int) c) << " is drawn as the placeholder";
        }
    }
}
} // namespace
