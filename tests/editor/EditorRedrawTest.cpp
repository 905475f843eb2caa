#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "processor/ParameterIds.h"
#include "support/HostWindow.h"

// While audio plays the editor repaints, frame by frame, only where the trail and the live
// ticks moved; what the window then shows is what a whole drawing of the editor shows, with
// nothing left behind at the edges of the parts painted again.
namespace
{
using namespace quillfern;

constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerFrame = 1584; // the timer's 33 ms

struct Playing
{
    explicit Playing (QuillfernTemplateAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (kSampleRate, 512);
        processor.prepareToPlay (kSampleRate, 512);
    }

    void play (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    QuillfernTemplateAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, kSamplesPerFrame };
    juce::MidiBuffer midi;
};

// How far two pictures of the same size differ, inside an area and outside it: the number of
// pixels that differ, and the largest difference of a colour channel.
struct Differences
{
    Differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (p.getARGB() == q.getARGB())
                    continue;

                const auto channel = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                auto& side = area.contains (x, y) ? inside : outside;
                ++side.pixels;
                side.largest = std::max (side.largest, channel);
            }
    }

    struct
    {
        int pixels = 0, largest = 0;
    } inside, outside;
};

class EditorRedraw : public testing::TestWithParam<float>
{
};

TEST_P (EditorRedraw, theWindowShowsTheMovingTrailAsAWholeDrawingDoesWhilePaintingLittle)
{
    const auto scale = GetParam();
    test::EditorHost host;
    auto* speed = host.processor.valueTreeState.getParameter (kParameter_Speed);
    speed->setValueNotifyingHost (speed->convertTo0to1 (1.0f));

    // About 5 ms of audio to a trail point: a full trail, and a few more frames after it.
    Playing playing (host.processor);
    playing.play ((int) (kTrailLength * 240 / kSamplesPerFrame) + 2);

    host.open();
    host.shell->editorInfo.setScale (scale);
    test::HostWindow window (*host.shell);
    auto& peer = window.peer();
    host.content().showLatest();
    peer.performAnyPendingRepaintsNow();
    const auto firstPicture = peer.paintedPixels;

    constexpr int frames = 40;

    for (int frame = 0; frame < frames; ++frame)
    {
        playing.play (1);
        host.content().showLatest();
        peer.performAnyPendingRepaintsNow();
    }

    // A window opened now draws all of it at once.
    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> whole (dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (host.processor.createEditor()));
    whole->editorInfo.setScale (scale);
    whole->contentEditor.showLatest();
    const auto expected = whole->createComponentSnapshot (whole->getLocalBounds(), true, 1.0f);
    const auto& screen = peer.getScreen();

    ASSERT_EQ (screen.getBounds(), expected.getBounds());
    const auto canvasOnScreen = host.content().canvas.getBounds().toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    const Differences differences (screen, expected, canvasOnScreen);
    EXPECT_EQ (differences.inside.pixels, 0) << "the canvas at scale " << scale;
    // Around the moving ticks JUCE's blends, clipped to a small area, may round a level or two
    // apart from a whole drawing's.
    EXPECT_LE (differences.outside.largest, 2) << "beside the canvas at scale " << scale;

    const auto canvasSide = 320.0 * (double) scale;
    const auto perFrame = (peer.paintedPixels - firstPicture) / frames;
    EXPECT_GT (perFrame, 0.0) << "the trail moved";
    EXPECT_LT (perFrame, canvasSide * canvasSide / 20.0) << "a frame paints a small part of the canvas";
}

INSTANTIATE_TEST_SUITE_P (Scales, EditorRedraw, testing::Values (1.0f, 2.0f, 1.4f, 0.8f));
} // namespace
