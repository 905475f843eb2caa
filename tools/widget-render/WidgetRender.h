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

// What renderLayer keeps of a component's drawing.
enum class Layer
{
    text,  // the glyphs alone
    shapes // everything but the glyphs: tracks, marks, outlines, fills
};

// Passes on to the software renderer only one layer's drawing, so the lettering can be
// told apart from the outlines around it pixel by pixel, whatever colours either uses.
class LayerContext : public juce::LowLevelGraphicsContext
{
public:
    LayerContext (const juce::Image& image, Layer layerToKeep) : renderer (image), layer (layerToKeep) {}

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { renderer.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { renderer.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer (float opacity) override { renderer.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { renderer.setFill (f); }
    void setOpacity (float o) override { renderer.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality (q); }
    void setFont (const juce::Font& f) override { renderer.setFont (f); }
    const juce::Font& getFont() override { return renderer.getFont(); }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        if (layer == Layer::shapes)
            renderer.fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        if (layer == Layer::shapes)
            renderer.fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& r) override
    {
        if (layer == Layer::shapes)
            renderer.fillRectList (r);
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        if (layer == Layer::shapes)
            renderer.fillPath (p, t);
    }

    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        if (layer == Layer::shapes)
            renderer.drawImage (i, t);
    }

    void drawLine (const juce::Line<float>& l) override
    {
        if (layer == Layer::shapes)
            renderer.drawLine (l);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        if (layer == Layer::text)
            renderer.drawGlyph (glyph, t);
    }

private:
    juce::LowLevelGraphicsSoftwareRenderer renderer;
    Layer layer;
};

// One layer of a component's drawing (with its children) at the given scale, on transparent black.
inline juce::Image renderLayer (juce::Component& component, float scale, Layer layer)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    LayerContext context (image, layer);
    juce::Graphics g (context);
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
