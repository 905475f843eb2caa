// Note Restart through the built CLAP: note-ons as CLAP note events or as MIDI restart the
// generator at their samples exactly as the same notes do in the VST3.
#include <gtest/gtest.h>

#include "ReferenceRenders.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

namespace
{
using namespace quillfern::test;

constexpr int totalLength = 144000;

// Note-ons in mid-block, two in one block (one on two channels at once), one on a block's
// first sample; among them events that are not note-ons, which restart nothing.
std::vector<TimedMidi> notesAndOtherEvents()
{
    return {
        { 24188, 0x90, 60, 100 },
        { 30000, 0x80, 60, 0 },
        { 40000, 0xb0, 64, 127 },
        { 50000, 0x90, 62, 0 },
        { 60000, 0x94, 40, 100 },
        { 60000, 0x90, 60, 100 },
        { 60300, 0x9f, 72, 100 },
        { 70000, 0xe2, 0x28, 0x46 },
        { 96256, 0x91, 60, 100 },
    };
}

std::vector<TimedMidi> otherEventsOnly()
{
    std::vector<TimedMidi> events;

    for (const auto& e : notesAndOtherEvents())
        if ((e.status & 0xf0) != 0x90 || e.data2 == 0)
            events.push_back (e);

    return events;
}

RenderPlan planWith (float motion, bool noteRestart, std::vector<TimedMidi> midi, RenderPlan::Notes notes, int blockLength = 512)
{
    RenderPlan plan;
    plan.settings = { { "Speed", 0.5f }, { "Pitch Depth", 0.8f }, { "Filter Depth", 0.25f }, { "Flanger Depth", 0.7f }, { "Level Depth", 0.9f }, { "Pan Depth", 1.0f }, { "Motion", motion }, { "Note Restart", noteRestart ? 1.0f : 0.0f } };
    plan.blocks = regularBlocks (totalLength, blockLength);
    plan.midi = std::move (midi);
    plan.notes = notes;
    return plan;
}

class ClapNoteRestart : public testing::Test
{
protected:
    void TearDown() override { pumpMessages (20); }

    const juce::AudioBuffer<float> input = makeNoise (2, totalLength, 11);
};

TEST_F (ClapNoteRestart, noteOnsRestartAsInTheVst3InEitherDialectAndEveryMotion)
{
    const struct
    {
        const char* name;
        RenderPlan::Notes notes;
    } dialects[] { { "CLAP notes", RenderPlan::Notes::clap }, { "MIDI", RenderPlan::Notes::midi } };

    for (const auto motion : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE ("Motion " + std::to_string (motion));
        const auto vst3 = renderVst3 (planWith (motion, true, notesAndOtherEvents(), RenderPlan::Notes::midi), input);
        ASSERT_FALSE (sameSamples (vst3, renderVst3 (planWith (motion, true, {}, RenderPlan::Notes::midi), input)))
            << "the notes restarted nothing";

        for (const auto& d : dialects)
        {
            SCOPED_TRACE (d.name);
            const auto clap = renderClap (planWith (motion, true, notesAndOtherEvents(), d.notes), input);
            EXPECT_TRUE (sameSamples (clap, vst3)) << differingSamples (clap, vst3) << " samples differ from the VST3's";

            // Other blocks put the notes at other offsets; the output stays the same.
            EXPECT_TRUE (sameSamples (renderClap (planWith (motion, true, notesAndOtherEvents(), d.notes, 300), input), vst3));
        }
    }
}

TEST_F (ClapNoteRestart, withNoteRestartOffOrNoNoteOnsTheEventsChangeNothing)
{
    const struct
    {
        const char* name;
        bool noteRestart;
        std::vector<TimedMidi> events;
    } cases[] { { "Off, notes", false, notesAndOtherEvents() }, { "On, no note-ons", true, otherEventsOnly() } };

    for (const auto& c : cases)
        for (const auto notes : { RenderPlan::Notes::clap, RenderPlan::Notes::midi })
        {
            SCOPED_TRACE (c.name);
            const auto without = renderClap (planWith (0.0f, c.noteRestart, {}, notes), input);
            EXPECT_TRUE (sameSamples (renderClap (planWith (0.0f, c.noteRestart, c.events, notes), input), without));
        }
}
} // namespace
