#include <gtest/gtest.h>

#include "processor/ParameterFactory.h"
#include "processor/ParameterTable.h"

#include <set>
#include <string>

namespace
{
using namespace quillfern;

TEST (ParameterTable, everyIdIsFoundAtItsOwnPositionAndOnlyOnce)
{
    std::set<std::string> ids;

    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (parameterIndex (parameterTable[i].id), i) << parameterTable[i].id;
        EXPECT_TRUE (ids.insert (parameterTable[i].id).second) << parameterTable[i].id;
    }

    static_assert (parameterIndex ("Speed") == 0);
    static_assert (parameterIndex ("Character") == numParameters - 1);
    static_assert (parameterIndex ("speed") == -1); // IDs are case-sensitive
    EXPECT_EQ (parameterIndex (""), -1);
}

// A table entry of each kind makes the parameter it describes: what a new entry gets
// without code of its own.
TEST (ParameterTable, anEntryOfEachKindMakesItsParameter)
{
    // The three numbers are start, end and default, so 50 on 0 to 100 gives the normalised default
    // 0.5 expected below.
    const ParameterDescription width { "Width", "Width", ParameterKind::Continuous, 0.0f, 100.0f, 50.0f,
                                       ParameterMapping::Linear, ParameterUnit::Percent, ParameterChoices::None, true, "pc" };
    const auto continuous = createParameter (width);
    ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (continuous.get()), nullptr);
    EXPECT_EQ (continuous->getParameterID(), "Width");
    EXPECT_EQ (continuous->getName (100), "Width");
    EXPECT_EQ (continuous->getNormalisableRange().getRange(), juce::Range<float> (0.0f, 100.0f));
    EXPECT_FLOAT_EQ (continuous->getDefaultValue(), 0.5f);
    EXPECT_EQ (continuous->getText (continuous->getDefaultValue(), 100), "50.0 %");
    EXPECT_EQ (continuous->getText (0.25f, 100), "25.0 %");

    const ParameterDescription curved { "Time", "Time", ParameterKind::Continuous, 0.1f, 10.0f, 1.0f,
                                        ParameterMapping::Quadratic, ParameterUnit::Hz };
    const auto quadratic = createParameter (curved);
    // 0.1 + 0.5 squared times 9.9 gives 2.575; a linear curve would give 5.05.
    EXPECT_NEAR (quadratic->convertFrom0to1 (0.5f), 2.575f, 1.0e-5f) << "the table's curve, not a linear one";

    // Start and end are both 0 here, yet the default index 2 must survive: the list of sources,
    // not the entry's range, decides which indices exist.
    const auto choice = createParameter ({ "Source", "Source", ParameterKind::Choice, 0.0f, 0.0f, 2.0f,
                                           ParameterMapping::Linear, ParameterUnit::Text, ParameterChoices::Sources });
    auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (choice.get());
    ASSERT_NE (choiceParameter, nullptr);
    EXPECT_EQ (choiceParameter->choices, juce::StringArray ({ "X", "Y", "Z" }));
    EXPECT_EQ (choiceParameter->getIndex(), 2);

    // Leaves out mapping, unit and choices, so the description's default members have to be enough
    // for an integer.
    const auto integer = createParameter ({ "Count", "Count", ParameterKind::Integer, 1.0f, 16.0f, 4.0f });
    auto* integerParameter = dynamic_cast<juce::AudioParameterInt*> (integer.get());
    ASSERT_NE (integerParameter, nullptr);
    EXPECT_EQ (integerParameter->getRange(), juce::Range<int> (1, 16));
    EXPECT_EQ (integerParameter->get(), 4);
    // getValue is normalised: 4 on 1 to 16 is 3 / 15 = 0.2, which must read as the whole number
    // again.
    EXPECT_EQ (integer->getText (integer->getValue(), 100), "4");
}

TEST (ParameterTable, choiceListsAreTheNamesTheSelectorsShow)
{
    EXPECT_EQ (choiceNames (ParameterChoices::Motion), juce::StringArray ({ "Free", "Restart", "Song" }));
    EXPECT_EQ (choiceNames (ParameterChoices::OffOn), juce::StringArray ({ "Off", "On" }));
    // The table stores each default as a float, so a choice's default is cast to an index.
    // Inserting a rate before this one without moving the default would change the name found.
    EXPECT_EQ (choiceNames (ParameterChoices::Rate)[(int) parameterTable[parameterIndex ("Rate")].defaultValue], "1/4");
    EXPECT_TRUE (choiceNames (ParameterChoices::None).isEmpty());
}
} // namespace
