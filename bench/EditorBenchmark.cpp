#include <benchmark/benchmark.h>

#include "gui/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// The editor reads the settings file when it opens: keep the benchmarks away from the
// user's own by giving the process a scratch home folder before the first processor.
void useScratchHome()
{
    static const juce::File home = [] {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvel-bench-home", "", false);
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        std::atexit ([] { home.deleteRecursively(); });
        return folder;
    }();
}

// A full trail of real points, so every one of the 8191 segments is drawn.
void fillTrail (QuillfernTemplateAudioProcessor& processor)
{
    for (int i = 0; i < kTrailLength; ++i)
    {
        const auto t = (float) i * 0.01f;
        processor.trail.push (0.5f + 0.4f * std::sin (t), 0.5f + 0.5f * std::sin (t * 0.37f), 0.5f + 0.4f * std::cos (t * 1.3f));
    }
}

// An editor over a processor with a full trail, at a scale, with an image the size of the
// scaled canvas to paint it into.
struct ScaledEditor
{
    explicit ScaledEditor (float scaleToUse)
    {
        useScratchHome();
        fillTrail (processor);
        shell.reset (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));
        shell->editorInfo.setScale (scaleToUse);
        canvasImage = juce::Image (juce::Image::ARGB, canvasSide(), canvasSide(), true);
    }

    int canvasSide() const { return (int) (320.0f * scale()); }
    float scale() const { return shell->editorInfo.scale; }
    auto& content() { return shell->contentEditor; }

    // Paints a component whole at the editor's scale, as a repaint of all of it would.
    void paintScaled (juce::Component& component, juce::Image& image)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale()));
        component.paintEntireComponent (g, false);
    }

    void paintCanvas() { paintScaled (content().canvas, canvasImage); }

    QuillfernTemplateAudioProcessor processor;
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell;
    juce::Image canvasImage;
};

// One tick of the editor's timer: the trail copied out of the processor and into the
// canvas, and the canvas marked for repainting.
void editorTimerTick (benchmark::State& state)
{
    ScaledEditor editor (2.0f);

    for (auto _ : state)
    {
        editor.content().showLatest();
        benchmark::DoNotOptimize (editor.content().canvas.trailX.data());
    }

    state.counters["budget_ms"] = 5.0;
}
BENCHMARK (editorTimerTick)->Unit (benchmark::kMillisecond);

// The tick together with the repaint it asks for: the canvas drawn with a full trail at the
// window's scale (argument: scale in tenths) into an image the size of the scaled canvas.
void editorTimerTickWithRepaint (benchmark::State& state)
{
    ScaledEditor editor ((float) state.range (0) / 10.0f);
    const auto middle = editor.canvasSide() / 2;

    for (auto _ : state)
    {
        editor.content().showLatest();
        editor.paintCanvas();
        benchmark::DoNotOptimize (editor.canvasImage.getPixelAt (middle, middle));
    }

    state.counters["scale"] = (double) editor.scale();
    state.counters["budget_ms"] = 5.0;
}
BENCHMARK (editorTimerTickWithRepaint)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond);

// A frame with every depth slider's live tick moving, as the processor's amounts move them
// through the timer's tick: the tick and canvas as above, and the five depth sliders painted
// whole (more than the ticks' own areas a repaint asks for) at the window's scale
// (argument: scale in tenths).
void editorFrameWithLiveMarkers (benchmark::State& state)
{
    ScaledEditor editor ((float) state.range (0) / 10.0f);
    auto& content = editor.content();
    quillfern::Quillfern_ModSlider* depths[] { &content.pitchDepthSlider, &content.filterDepthSlider, &content.flangerDepthSlider,
                                               &content.levelDepthSlider, &content.panDepthSlider };
    const auto scale = editor.scale();
    juce::Image sliderImage (juce::Image::ARGB, (int) ((float) depths[0]->getWidth() * scale), (int) ((float) depths[0]->getHeight() * scale), true);
    auto frame = 0;

    for (auto _ : state)
    {
        // What a block publishes; the timer's tick moves the ticks from it.
        for (size_t i = 0; i < editor.processor.liveAmounts.size(); ++i)
            editor.processor.liveAmounts[i].store (std::sin ((float) (frame + 7 * (int) i) * 0.1f));

        content.showLatest();
        editor.paintCanvas();

        for (auto* depth : depths)
            editor.paintScaled (*depth, sliderImage);

        benchmark::DoNotOptimize (sliderImage.getPixelAt (1, 1));
        ++frame;
    }

    state.counters["scale"] = (double) scale;
    state.counters["budget_ms"] = 4.0;
}
BENCHMARK (editorFrameWithLiveMarkers)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond);

// Building the window as a host does, at the remembered scale, and tearing it down again.
void editorOpen (benchmark::State& state)
{
    useScratchHome();

    QuillfernTemplateAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    state.counters["budget_ms"] = 100.0;
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);
} // namespace
