#include "gui/Theme.h"

#include "OrvelBinaryData.h"
#include "gui/FallbackGlyphs.h"

#include <map>
#include <mutex>
#include <vector>

namespace quillfern
{
namespace
{
// The embedded faces load through juce::Typeface::createSystemTypefaceFor, which
// on Linux reads the system font configuration with JUCE's XML parser. During
// static initialisation JUCE's own statics may not exist yet (the order between
// files is not defined), so the fonts below hold this stand-in, which creates the
// real typeface on first use and forwards everything to it. Only the
// height-to-points factor is needed earlier, for withPointHeight; it is read from
// the font's 'hhea' table, as FreeType does.
class EmbeddedTypeface : public juce::Typeface
{
public:
    EmbeddedTypeface (const char* faceName, const char* faceStyle, const char* fontData, int fontSize)
        : juce::Typeface (faceName, faceStyle),
          data (fontData),
          size (fontSize),
          heightToPoints (readHeightToPointsFactor (fontData, fontSize))
    {
    }

    float getAscent() const override { return face().getAscent(); }
    float getDescent() const override { return face().getDescent(); }
    float getHeightToPointsFactor() const override { return heightToPoints; }
    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.getLast();
    }

    // Runs of characters the face has go to it whole, keeping its kerning; any other character
    // is drawn from a system typeface that has it, under a glyph number of its own.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add (0.0f);
        auto x = 0.0f;
        auto runStart = text.getCharPointer();

        const auto appendRun = [&] (juce::String::CharPointerType end) {
            if (runStart == end)
                return;

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face().getGlyphPositions (juce::String (runStart, end), runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.getLast();
        };

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto here = t;
            const auto c = t.getAndAdvance();
            const auto slot = fallbackSlotFor (c);

            if (slot < 0)
                continue;

            appendRun (here);
            runStart = t;

            const auto& fallback = fallbackSlots[(size_t) slot];
            glyphs.add (kFallbackGlyph + slot);
            x += fallback.advance;
            xOffsets.add (x);
        }

        appendRun (text.getCharPointer().findTerminatingNull());
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        if (const auto* fallback = fallbackSlotOf (glyphNumber))
            return fallback->typeface->getOutlineForGlyph (fallback->glyph, path);

        return face().getOutlineForGlyph (glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        if (const auto* fallback = fallbackSlotOf (glyphNumber))
            return fallback->typeface->getEdgeTableForGlyph (fallback->glyph, transform, fontHeight);

        return face().getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    }

    bool isHinted() const override { return face().isHinted(); }

private:
    // The face's own glyph numbers are character codes, all below this.
    static constexpr int kFallbackGlyph = 0x40000000;

    struct FallbackSlot
    {
        juce::Typeface::Ptr typeface;
        int glyph;
        float advance;
    };

    // -1 when the face has c (or nothing installed has it either, so the face's box stays).
    int fallbackSlotFor (juce::juce_wchar c)
    {
        if (c < 0x80)
            return -1;

        if (const auto known = slotOfCharacter.find (c); known != slotOfCharacter.end())
            return known->second;

        auto slot = -1;

        if (! FallbackGlyphs::hasGlyph (face(), c))
        {
            if (auto typeface = fallbackGlyphs.typefaceFor (c))
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

                if (! glyphs.isEmpty() && offsets.size() > 1)
                {
                    slot = (int) fallbackSlots.size();
                    fallbackSlots.push_back ({ typeface, glyphs.getFirst(), offsets[1] });
                }
            }
        }

        slotOfCharacter[c] = slot;
        return slot;
    }

    const FallbackSlot* fallbackSlotOf (int glyphNumber) const
    {
        const auto slot = glyphNumber - kFallbackGlyph;
        return slot >= 0 && slot < (int) fallbackSlots.size() ? &fallbackSlots[(size_t) slot] : nullptr;
    }

    juce::Typeface& face() const
    {
        std::call_once (created, [this] { real = juce::Typeface::createSystemTypefaceFor (data, (size_t) size); });
        return *real;
    }

    static int readBigEndian16 (const unsigned char* p) noexcept { return (int) (juce::int16) ((p[0] << 8) | p[1]); }

    static juce::uint32 readBigEndian32 (const unsigned char* p) noexcept
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
    }

    // ascender / (ascender - descender) from the 'hhea' table; 1 if it is missing.
    static float readHeightToPointsFactor (const char* fontData, int fontSize) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (fontData);

        if (fontSize < 12)
            return 1.0f;

        const auto numTables = (int) ((bytes[4] << 8) | bytes[5]);

        for (int i = 0; i < numTables && 12 + 16 * (i + 1) <= fontSize; ++i)
        {
            const auto* record = bytes + 12 + 16 * i;

            if (std::memcmp (record, "hhea", 4) != 0)
                continue;

            const auto offset = readBigEndian32 (record + 8);

            if ((juce::int64) offset + 8 > fontSize)
                return 1.0f;

            const auto ascender = readBigEndian16 (bytes + offset + 4);
            const auto descender = readBigEndian16 (bytes + offset + 6);
            return ascender - descender > 0 ? (float) ascender / (float) (ascender - descender) : 1.0f;
        }

        return 1.0f;
    }

    const char* data;
    int size;
    float heightToPoints;
    mutable std::once_flag created;
    mutable juce::Typeface::Ptr real;
    FallbackGlyphs fallbackGlyphs;
    std::map<juce::juce_wchar, int> slotOfCharacter;
    std::vector<FallbackSlot> fallbackSlots;
};

juce::Font makeFont (const char* name, const char* style, const char* data, int size)
{
    return juce::Font (juce::Typeface::Ptr (new EmbeddedTypeface (name, style, data, size)));
}
} // namespace

// Everything lives in this one file so the definitions below initialise in order:
// colours first, then the two faces, then the fonts derived from them.
namespace Colours
{
const juce::Colour background { 0xff2a2a2a };
const juce::Colour white { 0xffdcdcdc };
const juce::Colour darkWhite { 0x26dcdcdc };
const juce::Colour grey { 0xff808080 };
const juce::Colour dark { 0xff404040 };
const juce::Colour black { 0xff1c1c1c };
const juce::Colour red { 0xffe65758 };
const juce::Colour darkRed { 0x26e65758 };
const juce::Colour orange { 0xfff4824b };
const juce::Colour darkOrange { 0x26f4824b };
const juce::Colour yellow { 0xffd9e360 };
const juce::Colour darkYellow { 0x26d9e360 };
const juce::Colour green { 0xff7fee48 };
const juce::Colour darkGreen { 0x267fee48 };
const juce::Colour blue { 0xff52b4eb };
const juce::Colour darkBlue { 0x2652b4eb };
const juce::Colour vividBlue { 0xff59c3ff };
const juce::Colour lightGrey { 0xffa0a0a0 }; // grey text: 5.5:1 on the background, where grey gives 3.6:1
} // namespace Colours

namespace Fonts
{
const juce::Font DINosaur = makeFont ("Inter", "Regular", OrvelBinaryData::InterRegular_otf, OrvelBinaryData::InterRegular_otfSize);
const juce::Font DINosaurBold = makeFont ("Inter", "Semi Bold", OrvelBinaryData::InterSemiBold_otf, OrvelBinaryData::InterSemiBold_otfSize);
const juce::Font label = DINosaur.withPointHeight (11.0f);
const juce::Font title = DINosaur.withPointHeight (13.0f);
const juce::Font selector = DINosaurBold.withPointHeight (10.0f);
} // namespace Fonts

void drawFocusMark (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 2.0f, 1.0f);
}
} // namespace quillfern
