#include <benchmark/benchmark.h>

#include "gui/PluginEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/HostWindow.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// The editor reads the settings file when it opens: keep the benchmarks away from the
// user's own by giving the process a scratch home folder before the first processor.
void useScratchHome()
{
    // Never destroyed: a static's destructor would run before the exit handler that removes it.
    static const juce::File& home = [] {
        auto* folder = new juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvel-bench-home", "", false));
        folder->createDirectory();
        setenv ("HOME", folder->getFullPathName().toRawUTF8(), 1);
        std::atexit ([] { home.deleteRecursively(); });
        return *folder;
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

// The timed part of a frame: the timer's tick and the paint of what it asked for. Not inlined,
// so that callgrind can count it alone (--toggle-collect='*paintFrame*').
[[gnu::noinline]] void paintFrame (quillfern::Quillfern_Editor& content, juce::ComponentPeer& peer)
{
    content.showLatest();
    peer.performAnyPendingRepaintsNow();
}

// The editor's frame while audio plays: 33 ms of audio through the processor (not timed)
// moves the trail and the live ticks, then the timer's tick and the paint of what it asked
// for (timed), by a window peer that paints as JUCE's do, into an image that stands for the
// screen (the blit to the screen is the window system's). Arguments: the window's scale and
// Speed, both in tenths.
void editorFrameWhilePlaying (benchmark::State& state)
{
    useScratchHome();
    QuillfernTemplateAudioProcessor processor;
    auto* speed = processor.valueTreeState.getParameter (quillfern::kParameter_Speed);
    speed->setValueNotifyingHost (speed->convertTo0to1 ((float) state.range (1) / 10.0f));

    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerFrame = 1584; // 33 ms
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> frameAudio (2, samplesPerFrame);
    const auto playFrame = [&] {
        frameAudio.clear();
        processor.processBlock (frameAudio, midi);
    };

    // A whole trail first, as after the first 41 seconds of play at Speed 1.
    const auto framesToFill = (int) std::ceil (kTrailLength * sampleRate * 0.005 / (double) samplesPerFrame * 10.0 / (double) state.range (1));

    for (int i = 0; i < framesToFill + 1; ++i)
        playFrame();

    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));
    shell->editorInfo.setScale ((float) state.range (0) / 10.0f);
    quillfern::test::HostWindow window (*shell);
    auto& content = shell->contentEditor;
    auto& peer = window.peer();

    // The first picture, of the whole window, outside what callgrind counts.
    content.showLatest();
    peer.performAnyPendingRepaintsNow();
    peer.paintedPixels = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        playFrame();
        state.ResumeTiming();

        paintFrame (content, peer);
    }

    state.counters["scale"] = (double) shell->editorInfo.scale;
    state.counters["pixels"] = benchmark::Counter (peer.paintedPixels, benchmark::Counter::kAvgIterations);
    state.counters["budget_ms"] = 4.0;
    window.removeChildComponent (shell.get());
}
BENCHMARK (editorFrameWhilePlaying)->Args ({ 10, 10 })->Args ({ 20, 10 })->Args ({ 10, 100 })->Args ({ 20, 100 })->Unit (benchmark::kMillisecond);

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
