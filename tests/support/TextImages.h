#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillfern::test
{
/** Text drawn in white, centred, on a transparent image of the given size. */
inline juce::Image drawText (const juce::String& text, const juce::Font& font, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

/** How many pixels two images of one size differ in. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
} // namespace quillfern::test
