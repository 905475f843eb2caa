#include "gui/FallbackGlyphs.h"

namespace quillfern
{
namespace
{
// A noncharacter: no font maps it, so every face draws its placeholder for it.
constexpr juce::juce_wchar kMissingCharacter = 0x10ffff;

struct GlyphShape
{
    juce::Path outline;
    float advance = 0.0f;
};

GlyphShape shapeOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

    GlyphShape shape;

    if (glyphs.isEmpty() || offsets.size() < 2)
        return shape;

    shape.advance = offsets[1];
    face.getOutlineForGlyph (glyphs.getFirst(), shape.outline);
    return shape;
}

// Tried first, in this order: wide coverage of symbols and of Chinese, Japanese and Korean.
const char* const kPreferredFamilies[] = {
    "DejaVu Sans",
    "Noto Sans",
    "Noto Sans Symbols",
    "Noto Sans Symbols2",
    "Noto Sans CJK JP",
    "Noto Sans CJK SC",
    "Droid Sans Fallback",
    "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei",
    "Symbola",
    "Arial Unicode MS",
    "Segoe UI Symbol",
    "Microsoft YaHei",
    "Yu Gothic",
    "Malgun Gothic",
    "PingFang SC",
    "Hiragino Sans",
    "Apple Symbols",
};
} // namespace

bool FallbackGlyphs::hasGlyph (juce::Typeface& face, juce::juce_wchar c)
{
    // Blank characters have no outline either way; nothing is gained by replacing them.
    if (juce::CharacterFunctions::isWhitespace (c))
        return true;

    const auto shape = shapeOf (face, c);
    const auto placeholder = shapeOf (face, kMissingCharacter);
    return ! (shape.outline == placeholder.outline && shape.advance == placeholder.advance);
}

const juce::StringArray& FallbackGlyphs::getCandidateFamilies()
{
    if (! familiesListed)
    {
        familiesListed = true;
        const auto installed = juce::Font::findAllTypefaceNames();

        for (const auto* name : kPreferredFamilies)
            if (installed.contains (name))
                families.add (name);

        for (const auto& name : installed)
            if (! name.startsWith ("Inter"))
                families.addIfNotAlreadyThere (name);
    }

    return families;
}

juce::Typeface::Ptr FallbackGlyphs::typefaceFor (juce::juce_wchar c)
{
    if (const auto known = found.find (c); known != found.end())
        return known->second;

    juce::Typeface::Ptr chosen;

    for (const auto& family : getCandidateFamilies())
    {
        auto typeface = juce::Font (family, 10.0f, juce::Font::plain).getTypefacePtr();

        if (typeface != nullptr && hasGlyph (*typeface, c))
        {
            chosen = typeface;
            break;
        }
    }

    found[c] = chosen;
    return chosen;
}
} // namespace quillfern
