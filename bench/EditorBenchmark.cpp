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

// One tick of the editor's timer: the trail copied out of the processor and into the
// canvas, and the canvas marked for repainting.
void editorTimerTick (benchmark::State& state)
{
    useScratchHome();

    QuillfernTemplateAudioProcessor processor;
    fillTrail (processor);
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));
    shell->editorInfo.setScale (2.0f);
    auto& content = shell->contentEditor;

    for (auto _ : state)
    {
        content.timerCallback();
        benchmark::DoNotOptimize (content.canvas.trailX.data());
    }

    state.counters["budget_ms"] = 5.0;
}
BENCHMARK (editorTimerTick)->Unit (benchmark::kMillisecond);

// The tick together with the repaint it asks for: the canvas drawn with a full trail at the
// window's scale (argument: scale in tenths) into an image the size of the scaled canvas.
void editorTimerTickWithRepaint (benchmark::State& state)
{
    useScratchHome();

    QuillfernTemplateAudioProcessor processor;
    fillTrail (processor);
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));
    shell->editorInfo.setScale ((float) state.range (0) / 10.0f);

    auto& content = shell->contentEditor;
    const auto scale = shell->editorInfo.scale;
    const auto side = (int) (320.0f * scale);
    juce::Image image (juce::Image::ARGB, side, side, true);

    for (auto _ : state)
    {
        content.timerCallback();

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        content.canvas.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (side / 2, side / 2));
    }

    state.counters["scale"] = (double) scale;
    state.counters["budget_ms"] = 5.0;
}
BENCHMARK (editorTimerTickWithRepaint)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond);

// A frame with every depth slider's live tick moving, as the processor's amounts move them
// through the timer's tick: the tick and canvas as above,
// and the five depth sliders painted whole (more than the ticks' own areas a repaint asks
// for) at the window's scale (argument: scale in tenths).
void editorFrameWithLiveMarkers (benchmark::State& state)
{
    useScratchHome();

    QuillfernTemplateAudioProcessor processor;
    fillTrail (processor);
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));
    shell->editorInfo.setScale ((float) state.range (0) / 10.0f);

    auto& content = shell->contentEditor;
    const auto scale = shell->editorInfo.scale;
    const auto side = (int) (320.0f * scale);
    juce::Image canvasImage (juce::Image::ARGB, side, side, true);
    quillfern::Quillfern_ModSlider* depths[] { &content.pitchDepthSlider, &content.filterDepthSlider, &content.flangerDepthSlider,
                                               &content.levelDepthSlider, &content.panDepthSlider };
    juce::Image sliderImage (juce::Image::ARGB, (int) ((float) depths[0]->getWidth() * scale), (int) ((float) depths[0]->getHeight() * scale), true);
    auto frame = 0;

    for (auto _ : state)
    {
        // What a block publishes; the timer's tick moves the ticks from it.
        for (size_t i = 0; i < processor.liveAmounts.size(); ++i)
            processor.liveAmounts[i].store (std::sin ((float) (frame + 7 * (int) i) * 0.1f));

        content.timerCallback();

        {
            juce::Graphics g (canvasImage);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.canvas.paintEntireComponent (g, false);
        }

        for (auto* depth : depths)
        {
            juce::Graphics g (sliderImage);
            g.addTransform (juce::AffineTransform::scale (scale));
            depth->paintEntireComponent (g, false);
        }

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
