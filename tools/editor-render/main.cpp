#include "gui/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <iostream>

// editor-render <output.png> [seconds of audio before the picture, default 45] [factory program name]
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor-render <output.png> [seconds]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const double seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 45.0;

    QuillfernTemplateAudioProcessor processor;
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);

    if (argc > 3)
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == argv[3])
                processor.setCurrentProgram (i);

    // A quiet sine is enough: the trail follows the modulation generator, not the input.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (auto remaining = (juce::int64) (seconds * sampleRate); remaining > 0; remaining -= blockSize)
    {
        for (int i = 0; i < blockSize; ++i, phase += 0.0627)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.25f * (float) std::sin (phase));

        processor.processBlock (buffer, midi);
    }

    std::unique_ptr<QuillfernTemplateAudioProcessorEditor> shell (
        dynamic_cast<QuillfernTemplateAudioProcessorEditor*> (processor.createEditor()));

    // Always the base size, whatever scale the user's settings remember; nothing is written.
    shell->editorInfo.setScale (1.0f);
    shell->contentEditor.showLatest();

    const auto image = shell->createComponentSnapshot (shell->getLocalBounds(), true, 1.0f);
    output.deleteFile();
    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
