#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace quillfern
{
/** Finds system typefaces for characters that the embedded faces lack (☂, 日本語), which
    they would otherwise draw as their placeholder box. Message thread only, like the fonts.
*/
class FallbackGlyphs
{
public:
    /** True when the face draws c as a glyph of its own, not as its placeholder: a face that
        lacks a character gives it the outline and advance of one that no face has.
    */
    static bool hasGlyph (juce::Typeface& face, juce::juce_wchar c);

    /** An installed typeface that has c, or nullptr when none has; cached per character. */
    juce::Typeface::Ptr typefaceFor (juce::juce_wchar c);

private:
    const juce::StringArray& getCandidateFamilies();

    std::map<juce::juce_wchar, juce::Typeface::Ptr> found;
    juce::StringArray families;
    bool familiesListed = false;
};
} // namespace quillfern
