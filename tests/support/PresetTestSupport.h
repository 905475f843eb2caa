#pragma once

#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

#include <map>
#include <set>

namespace quillfern::test
{
// A state blob: the text in JUCE's binary XML wrapper, with the length field it should have.
inline juce::MemoryBlock wrapStateText (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return blob;
}

// The parameter IDs in host order.
inline juce::StringArray allParameterIds()
{
    juce::StringArray ids;

    for (const auto& parameter : quillfern::parameterTable)
        ids.add (parameter.id);

    return ids;
}

// Plain (unnormalised) value of a parameter, as the engine reads it.
inline float plainValue (QuillfernTemplateAudioProcessor& processor, const juce::String& id)
{
    auto* raw = processor.valueTreeState.getRawParameterValue (id);
    EXPECT_NE (raw, nullptr) << id;
    return raw != nullptr ? raw->load() : 0.0f;
}

inline std::map<juce::String, float> plainValues (QuillfernTemplateAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (const auto& id : allParameterIds())
        values[id] = plainValue (processor, id);

    return values;
}

// Sets a plain value the way a host or a widget does.
inline void setPlainValue (QuillfernTemplateAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Values away from every default, one per parameter, exactly representable in the stored text.
inline const std::map<juce::String, float>& distinctValues()
{
    using namespace quillfern;
    static const std::map<juce::String, float> values {
        { kParameter_Speed, 3.5f },
        { kParameter_Intensity, 62.5f },
        { kParameter_PitchSource, 2.0f },
        { kParameter_PitchDepth, -40.0f },
        { kParameter_FilterSource, 0.0f },
        { kParameter_FilterDepth, 55.0f },
        { kParameter_FlangerSource, 1.0f },
        { kParameter_FlangerDepth, -12.5f },
        { kParameter_LevelSource, 2.0f },
        { kParameter_LevelDepth, 30.0f },
        { kParameter_PanSource, 1.0f },
        { kParameter_PanDepth, -75.0f },
        { kParameter_Motion, 2.0f },
        { kParameter_Seed, 417.0f },
        { kParameter_Sync, 1.0f },
        { kParameter_Rate, 7.0f },
        { kParameter_Mix, 37.5f },
        { kParameter_Output, -6.0f },
        { kParameter_NoteRestart, 1.0f },
        { kParameter_Follow, 37.5f },
        { kParameter_Character, 62.5f },
    };
    return values;
}

// Plain values survive a round trip through the normalised position up to float rounding.
inline void expectValuesNear (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-4f) << id;
}

inline void setDistinctValues (QuillfernTemplateAudioProcessor& processor)
{
    for (const auto& [id, value] : distinctValues())
        setPlainValue (processor, id, value);
}

// Counts the change messages a broadcaster delivers on the message thread.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

// A folder of its own for one test, removed afterwards.
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("orvel-test-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {}, false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Points HOME at a folder for the life of the object, so "~" paths land there.
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }

    juce::String previous;
};

// Text nested `depth` elements deep.
inline juce::String deeplyNested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace quillfern::test
