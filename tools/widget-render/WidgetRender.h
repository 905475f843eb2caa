#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace quillfern::render
{
// Paints a component (and its children) with JUCE's software renderer into a
// new ARGB image of its size times scale. No window or display is involved.
inline juce::Image renderComponent (juce::Component& component,
                                    float scale = 1.0f,
                                    juce::Colour background = juce::Colours::transparentBlack)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

// A Lorenz path (sigma 10, rho 28, beta 8/3) normalised into 0..1 per axis, for
// showing the canvas without running the audio engine. Fills the newest `count`
// slots of the three arrays and leaves the older ones as they are.
template <typename Array>
void fillLorenzTrail (Array& x, Array& y, Array& z, int count)
{
    const auto length = (int) x.size();
    count = juce::jlimit (0, length, count);

    double px = 0.1, py = 0.0, pz = 20.0;
    constexpr double dt = 0.004;

    for (int i = 0; i < 2000; ++i) // settle onto the attractor first
    {
        const auto dx = 10.0 * (py - px), dy = px * (28.0 - pz) - py, dz = px * py - 8.0 / 3.0 * pz;
        px += dx * dt;
        py += dy * dt;
        pz += dz * dt;
    }

    for (int i = length - count; i < length; ++i)
    {
        const auto dx = 10.0 * (py - px), dy = px * (28.0 - pz) - py, dz = px * py - 8.0 / 3.0 * pz;
        px += dx * dt;
        py += dy * dt;
        pz += dz * dt;
        x[(size_t) i] = (float) juce::jlimit (0.0, 1.0, (px + 25.0) / 50.0);
        y[(size_t) i] = (float) juce::jlimit (0.0, 1.0, (py + 30.0) / 60.0);
        z[(size_t) i] = (float) juce::jlimit (0.0, 1.0, pz / 55.0);
    }
}
} // namespace quillfern::render
