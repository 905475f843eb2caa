#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

using namespace quillfern;

namespace
{
struct ExpectedParameter
{
    const juce::String& id;
    const char* name;
    // In the parameter's own units. For a choice this is the index into its list, so 1 stands for
    // "Y" among X, Y and Z.
    float defaultPlain;
    // The same default as a position from 0 to 1, written out so that a changed range or curve
    // shows up even when the plain default stays the same.
    float defaultNormalised;
    const char* defaultText;
};

const ExpectedParameter expectedParameters[] {
    { kParameter_Speed, "Speed", 1.0f, 0.3015113f, "1.00 Hz" },
    { kParameter_Intensity, "Intensity", 100.0f, 1.0f, "100.0 %" },
    { kParameter_PitchSource, "Pitch Source", 0.0f, 0.0f, "X" },
    { kParameter_PitchDepth, "Pitch Depth", 0.0f, 0.5f, "0.0 %" },
    { kParameter_FilterSource, "Filter Source", 1.0f, 0.5f, "Y" },
    { kParameter_FilterDepth, "Filter Depth", 0.0f, 0.5f, "0.0 %" },
    { kParameter_FlangerSource, "Flanger Source", 2.0f, 1.0f, "Z" },
    { kParameter_FlangerDepth, "Flanger Depth", 0.0f, 0.5f, "0.0 %" },
    { kParameter_LevelSource, "Level Source", 1.0f, 0.5f, "Y" },
    { kParameter_LevelDepth, "Level Depth", 100.0f, 1.0f, "+100.0 %" },
    { kParameter_PanSource, "Pan Source", 0.0f, 0.0f, "X" },
    { kParameter_PanDepth, "Pan Depth", 100.0f, 1.0f, "+100.0 %" },
    { kParameter_Motion, "Motion", 0.0f, 0.0f, "Free" },
    { kParameter_Seed, "Seed", 0.0f, 0.0f, "0" },
    { kParameter_Sync, "Sync", 0.0f, 0.0f, "Off" },
    { kParameter_Rate, "Rate", 13.0f, 0.65f, "1/4" },
    { kParameter_Mix, "Mix", 100.0f, 1.0f, "100.0 %" },
    { kParameter_Output, "Output", 0.0f, 24.0f / 36.0f, "0.0 dB" },
    { kParameter_NoteRestart, "Note Restart", 0.0f, 0.0f, "Off" },
    { kParameter_Follow, "Follow", 0.0f, 0.0f, "0.0 %" },
    { kParameter_Character, "Character", 50.0f, 0.5f, "50.0 %" },
};

// Taken from the table, so a parameter added to the processor without a row here fails the size
// checks.
constexpr int numParameters = (int) std::size (expectedParameters);

// The returned reference belongs to the processor and must not outlive it.
juce::RangedAudioParameter& parameter (QuillfernTemplateAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.valueTreeState.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

TEST (ParameterSet, hostSeesEveryParameterInTableOrderWithItsDefault)
{
    QuillfernTemplateAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& expected = expectedParameters[i];
        // The host's list holds base class pointers; ID, range and conversion to plain values need
        // the ranged type. The assertion ends the test early because everything below dereferences
        // the result.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getName (100), juce::String (expected.name));
        // The label stays empty because the unit is already part of the value text, as in "1.00
        // Hz"; a host that appends the label would otherwise show it twice.
        EXPECT_EQ (p->getLabel(), juce::String());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_NEAR (p->getDefaultValue(), expected.defaultNormalised, 1.0e-5f) << expected.name;
        // Default and current value are checked separately: a new processor has to start at its
        // defaults, not merely know them.
        EXPECT_NEAR (p->getValue(), expected.defaultNormalised, 1.0e-5f) << expected.name;
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), expected.defaultPlain, 1.0e-4f) << expected.name;
        EXPECT_EQ (p->getText (p->getValue(), 100), juce::String (expected.defaultText)) << expected.name;
        EXPECT_EQ (p->getVersionHint(), 0);
    }
}

TEST (ParameterSet, textsAtSeveralPositions)
{
    QuillfernTemplateAudioProcessor processor;
    const struct
    {
        const juce::String& id;
        float position;
        const char* text;
    } cases[] {
        { kParameter_Speed, 0.5f, "2.57 Hz" },
        { kParameter_Speed, 0.0f, "0.10 Hz" },
        { kParameter_Speed, 1.0f, "10.0 Hz" },
        { kParameter_PitchDepth, 0.5f, "0.0 %" },
        { kParameter_PitchDepth, 0.0f, "-100.0 %" },
        { kParameter_Intensity, 0.5f, "50.0 %" },
        { kParameter_PanSource, 0.5f, "Y" },
        { kParameter_PanSource, 1.0f, "Z" },
        { kParameter_Motion, 0.5f, "Restart" },
        { kParameter_Motion, 1.0f, "Song" },
        { kParameter_Seed, 1.0f, "999" },
        { kParameter_Sync, 1.0f, "On" },
        { kParameter_Rate, 0.0f, "4 bars dotted" },
        { kParameter_Rate, 0.2f, "2 bars" },
        { kParameter_Rate, 1.0f, "1/16 triplet" },
        { kParameter_Mix, 0.0f, "0.0 %" },
        { kParameter_Mix, 0.5f, "50.0 %" },
        { kParameter_Output, 0.0f, "-24.0 dB" },
        { kParameter_Output, 0.5f, "-6.0 dB" },
        { kParameter_Output, 1.0f, "+12.0 dB" },
        { kParameter_NoteRestart, 1.0f, "On" },
        { kParameter_Follow, 0.5f, "50.0 %" },
        { kParameter_Follow, 1.0f, "100.0 %" },
        { kParameter_Character, 0.0f, "0.0 %" },
        { kParameter_Character, 0.25f, "25.0 %" },
        { kParameter_Character, 1.0f, "100.0 %" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        EXPECT_EQ (p.getText (c.position, 100), juce::String (c.text)) << c.id << " at " << c.position;
        EXPECT_EQ (p.getText (c.position, 3), juce::String (c.text)) << "a length limit must not shorten the text";
    }

    EXPECT_EQ (parameter (processor, kParameter_Speed).convertFrom0to1 (0.5f), 2.5749998f);
}

TEST (ParameterSet, typedTextConvertsBack)
{
    QuillfernTemplateAudioProcessor processor;
    auto& depth = parameter (processor, kParameter_PitchDepth);
    auto& source = parameter (processor, kParameter_PitchSource);

    // getValueForText returns a position, not a plain value, so it is converted back before the
    // comparison. On -100 to 100, "50" becomes 0.75 and then 50 again.
    EXPECT_FLOAT_EQ (depth.convertFrom0to1 (depth.getValueForText ("50")), 50.0f);
    EXPECT_EQ (depth.getText (depth.getValueForText ("50"), 100), "+50.0 %");
    EXPECT_FLOAT_EQ (depth.convertFrom0to1 (depth.getValueForText ("+25.0 %")), 25.0f);
    EXPECT_FLOAT_EQ (source.convertFrom0to1 (source.getValueForText ("Y")), 1.0f);
}

TEST (ParameterSet, treeStateIsNamedParameters)
{
    QuillfernTemplateAudioProcessor processor;
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), "Parameters");
    // The tree state keeps one child per parameter, so the count has to match the table.
    EXPECT_EQ (processor.valueTreeState.state.getNumChildren(), numParameters);
}
} // namespace
