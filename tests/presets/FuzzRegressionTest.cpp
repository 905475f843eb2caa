#include "support/PresetTestSupport.h"

#include "presets/PresetManager.h"

namespace
{
juce::Array<juce::File> regressionInputs (const char* kind)
{
    auto files = juce::File (ORVEL_REGRESSION_DIR).getChildFile (kind).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

juce::MemoryBlock stateOf (QuillfernTemplateAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Every input the fuzzers ever crashed on or caught half-applying is refused and
// leaves the instance as it was.
TEST (FuzzRegressions, everyKeptStateInputChangesNothing)
{
    const auto inputs = regressionInputs ("state");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& file : inputs)
    {
        QuillfernTemplateAudioProcessor processor;
        quillfern::test::setDistinctValues (processor);
        const auto before = stateOf (processor);

        juce::MemoryBlock input;
        ASSERT_TRUE (file.loadFileAsData (input));
        processor.setStateInformation (input.getData(), (int) input.getSize());

        EXPECT_EQ (stateOf (processor), before) << file.getFileName();
    }
}

TEST (FuzzRegressions, everyKeptPresetInputChangesNothing)
{
    const auto inputs = regressionInputs ("preset");
    ASSERT_FALSE (inputs.isEmpty());

    for (const auto& file : inputs)
    {
        QuillfernTemplateAudioProcessor processor;
        bool alerted = false;
        processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions&) { alerted = true; };
        quillfern::test::setDistinctValues (processor);
        const auto before = stateOf (processor);

        processor.presetManager.loadPreset (file);

        EXPECT_EQ (stateOf (processor), before) << file.getFileName();
        EXPECT_TRUE (alerted) << file.getFileName(); // a refused file is named to the user
    }
}
} // namespace
