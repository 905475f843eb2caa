// Loads arbitrary bytes as a preset file. Whatever the input, the preset is either
// rejected with nothing changed (with or without the alert) or applied and made
// current, and every parameter stays finite and within its range.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvel::fuzz;
    initialiseJuce();

    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("orvel-preset-fuzz-" + juce::String (juce::Random::getSystemRandom().nextInt64()) + ".qf");
    static const auto removedAtExit = std::atexit ([] { file.deleteFile(); });
    juce::ignoreUnused (removedAtExit);
    check (file.replaceWithData (data, size));

    QuillfernTemplateAudioProcessor processor;
    bool alerted = false;
    processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions&) { alerted = true; };
    setStartingValues (processor);
    const auto before = stateOf (processor);

    processor.presetManager.loadPreset (file);
    checkParameters (processor);

    const auto loaded = processor.presetManager.getPresetPath() == file.getFullPathName();
    check (! (loaded && alerted));

    if (! loaded)
        check (stateOf (processor) == before);

    return 0;
}
