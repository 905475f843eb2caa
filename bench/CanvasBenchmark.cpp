#include "gui/Quillfern_Canvas.h"
#include "WidgetRender.h"

#include <benchmark/benchmark.h>

namespace
{
struct CanvasFixture
{
    explicit CanvasFixture (float drawScale)
        : scale (drawScale),
          side (juce::roundToInt (320.0f * drawScale)),
          image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType())
    {
        canvas.setSize (320, 320);
        quillfern::render::fillLorenzTrail (canvas.trailX, canvas.trailY, canvas.trailZ, quillfern::kCanvasTrailLength);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    float scale;
    int side;
    juce::Image image;
    quillfern::Quillfern_Canvas canvas;
};

// One repaint of a full trail at the editor's 320 x 320 canvas size, drawn at the
// editor scale given in tenths.
void canvasPaint (benchmark::State& state)
{
    CanvasFixture fixture ((float) state.range (0) / 10.0f);

    for (auto _ : state)
    {
        fixture.image.clear (fixture.image.getBounds());
        juce::Graphics g (fixture.image);
        g.addTransform (juce::AffineTransform::scale (fixture.scale));
        fixture.canvas.paint (g);
        benchmark::DoNotOptimize (fixture.image.getPixelAt (fixture.side / 2, fixture.side / 2));
    }
}

// Reference in the same binary: the same picture as one juce::Path fill per
// segment through juce::Graphics.
void canvasPaintOnePathPerSegment (benchmark::State& state)
{
    CanvasFixture fixture ((float) state.range (0) / 10.0f);
    const auto& c = fixture.canvas;

    for (auto _ : state)
    {
        fixture.image.clear (fixture.image.getBounds());
        juce::Graphics g (fixture.image);
        g.addTransform (juce::AffineTransform::scale (fixture.scale));

        for (size_t i = 0; i + 1 < (size_t) quillfern::kCanvasTrailLength; ++i)
        {
            juce::Path segment;
            segment.addLineSegment ({ c.trailX[i + 1] * 320.0f, (1.0f - c.trailZ[i + 1]) * 320.0f,
                                      c.trailX[i] * 320.0f, (1.0f - c.trailZ[i]) * 320.0f },
                                    1.0f);
            const auto y = c.trailY[i + 1];
            g.setColour (juce::Colour ((juce::uint8) 0xd9, (juce::uint8) (int) (200.0f * y + 27.0f), (juce::uint8) (int) (50.0f * y + 46.0f)));
            g.fillPath (segment);
        }

        benchmark::DoNotOptimize (fixture.image.getPixelAt (fixture.side / 2, fixture.side / 2));
    }
}
} // namespace

BENCHMARK (canvasPaint)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (canvasPaintOnePathPerSegment)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond)->UseRealTime();
