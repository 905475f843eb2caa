#include "support/MessageLoop.h"
#include "support/PresetTestSupport.h"

#include "presets/PresetManager.h"
#include "processor/ProductConstants.h"

using namespace quillfern;
using quillfern::test::plainValues;

namespace
{
juce::MemoryBlock stateOf (QuillfernTemplateAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

juce::MemoryBlock wrap (const juce::String& text) { return quillfern::test::wrapStateText (text); }

juce::String parametersXml (const juce::String& params)
{
    return "<Parameters>" + params + "</Parameters>";
}

juce::String stateText (const juce::String& presetPath, const juce::String& parameters)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quillfern presetPath=\"" + presetPath + "\">" + parameters + "</Quillfern>";
}

class PluginState : public testing::Test
{
protected:
    void apply (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }

    QuillfernTemplateAudioProcessor processor;
    quillfern::test::ChangeCounter changes { processor.presetManager };
};

TEST_F (PluginState, aSavedStateRestoresEveryValueAndThePresetPathInAFreshInstance)
{
    quillfern::test::setDistinctValues (processor);
    processor.presetManager.setPresetPath ("/presets/User/Glass Choir.qf");

    // Saved straight after the edits, before the parameter tree's timer has run.
    const auto blob = stateOf (processor);

    QuillfernTemplateAudioProcessor restored;
    quillfern::test::ChangeCounter restoredChanges { restored.presetManager };
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    quillfern::test::expectValuesNear (plainValues (restored), quillfern::test::distinctValues());
    EXPECT_EQ (restored.presetManager.getPresetPath(), "/presets/User/Glass Choir.qf");
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return restoredChanges.count > 0; }));
    quillfern::test::pumpMessages();
    EXPECT_EQ (restoredChanges.count, 1);

    // Restoring and saving again gives the same bytes.
    EXPECT_EQ (stateOf (restored), blob);
}

TEST_F (PluginState, blobLayoutIsTheBinaryXmlWrapper)
{
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    EXPECT_NE (bytes[blob.getSize() - 2], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), kManufacturer);
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("presetPath"), kDefaultPresetPath);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getNumChildElements(), quillfern::test::allParameterIds().size());
    EXPECT_EQ (parameters->getFirstChildElement()->getStringAttribute ("id"), "Character");
}

TEST_F (PluginState, unreadableOrForeignBlobsChangeNothing)
{
    quillfern::test::setDistinctValues (processor);
    processor.presetManager.setPresetPath ("/presets/User/Kept.qf");
    const auto before = stateOf (processor);

    const auto valid = wrap (stateText ("/elsewhere.qf", parametersXml ("<PARAM id=\"Speed\" value=\"9\"/>")));
    auto otherMagic = valid;
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    auto negativeLength = valid;
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    auto truncated = valid;
    truncated.setSize (valid.getSize() / 2);
    auto invalidUtf8 = wrap (stateText ("/elsewhere.qf", parametersXml ("<PARAM id=\"Speed\" value=\"9\"/>")));
    static_cast<unsigned char*> (invalidUtf8.getData())[12] = 0xff;

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", {} },
        { "header only", juce::MemoryBlock (valid.getData(), 8) },
        { "another magic number", otherMagic },
        { "length 0", zeroLength },
        { "negative length", negativeLength },
        { "truncated text", truncated },
        { "invalid UTF-8 in the declaration", invalidUtf8 },
        { "not XML", wrap ("Quillfern presetPath=x") },
        { "another root tag", wrap ("<Other presetPath=\"/elsewhere.qf\">" + parametersXml ("<PARAM id=\"Speed\" value=\"9\"/>") + "</Other>") },
        { "root tag in another case", wrap ("<quillfern presetPath=\"/elsewhere.qf\">" + parametersXml ("<PARAM id=\"Speed\" value=\"9\"/>") + "</quillfern>") },
        { "nested far too deep", wrap ("<Quillfern presetPath=\"/elsewhere.qf\">" + quillfern::test::deeplyNested (100000) + "</Quillfern>") },
        { "self-expanding entity", wrap ("<!DOCTYPE Quillfern [ <!ENTITY p1 \"v\"> <!ENTITY p2 \"v\"> <!ENTITY p3 \"v\"> <!ENTITY p4 \"v\"> <!ENTITY p5 \"v\"> <!ENTITY p6 \"v\"> <!ENTITY e \"<b>&e;</b>\"> ]><Quillfern presetPath=\"/elsewhere.qf\">&e;</Quillfern>") },
    };

    for (const auto& [name, blob] : cases)
    {
        apply (blob);
        EXPECT_EQ (stateOf (processor), before) << name;
    }

    quillfern::test::pumpMessages();
    EXPECT_EQ (changes.count, 0);
}

// A name holding bytes that are not UTF-8 (overlong forms, a surrogate, beyond
// U+10FFFF, a cut sequence) is refused, by the state and by a preset: applied, it would
// save as text that restores nothing. Whatever an instance holds afterwards restores.
TEST_F (PluginState, malformedUtf8IsRefusedSoThatTheNextSaveRestores)
{
    quillfern::test::TemporaryFolder temporary;
    const char* const sequences[] { "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82" };

    const auto withBytes = [] (const juce::String& text, const char* marker, const char* bytes) {
        const auto at = (size_t) text.indexOf (marker);
        juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
        data.insert (bytes, strlen (bytes), at);
        return data;
    };

    for (auto* sequence : sequences)
    {
        QuillfernTemplateAudioProcessor instance;
        instance.presetManager.presentAlert = [] (const juce::MessageBoxOptions&) {};
        quillfern::test::setDistinctValues (instance);
        instance.presetManager.setPresetPath ("/presets/User/Kept.qf");
        const auto before = stateOf (instance);

        const auto text = stateText ("/presets/User/Name.qf", parametersXml ("<PARAM id=\"Speed\" value=\"9\"/>"));
        const auto state = withBytes (text, "Name", sequence);
        juce::MemoryBlock blob;
        {
            juce::MemoryOutputStream out (blob, false);
            out.writeInt (0x21324356);
            out.writeInt ((int) state.getSize());
            out << state;
            out.writeByte (0);
        }

        instance.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (stateOf (instance), before) << "state with " << juce::String::toHexString (sequence, (int) strlen (sequence));

        const auto preset = temporary.folder.getChildFile ("Name.qf");
        const auto presetData = withBytes ("<Quillfern product=\"Orvel v3\"><Parameters><PARAM id=\"Speed\" value=\"9\" note=\"Name\"/></Parameters></Quillfern>",
                                           "Name", sequence);
        ASSERT_TRUE (preset.replaceWithData (presetData.getData(), presetData.getSize()));
        EXPECT_EQ (instance.presetManager.tryLoadPreset (preset), "not XML");
        EXPECT_EQ (stateOf (instance), before) << "preset with " << juce::String::toHexString (sequence, (int) strlen (sequence));

        const auto saved = stateOf (instance);
        QuillfernTemplateAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (restored), saved);
    }
}

TEST_F (PluginState, partialDocumentsRestoreWhatTheyHold)
{
    quillfern::test::setDistinctValues (processor);
    processor.presetManager.setPresetPath ("/presets/User/Kept.qf");
    const auto valuesBefore = plainValues (processor);

    // No "Parameters": only the preset path comes back.
    apply (wrap ("<Quillfern presetPath=\"/presets/Factory/Other.qf\"/>"));
    EXPECT_EQ (plainValues (processor), valuesBefore);
    EXPECT_EQ (processor.presetManager.getPresetPath(), "/presets/Factory/Other.qf");
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return changes.count == 1; }));

    // An empty path keeps the current one and sends nothing; a missing PanDepth returns to its default.
    apply (wrap (stateText ("", parametersXml ("<PARAM id=\"Speed\" value=\"0.5\"/><PARAM id=\"PanSource\" value=\"2\"/>"))));
    EXPECT_EQ (processor.presetManager.getPresetPath(), "/presets/Factory/Other.qf");
    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Speed), 0.5f);
    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_PanSource), 2.0f);
    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_PanDepth), 100.0f);
    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Intensity), 100.0f);
    quillfern::test::pumpMessages();
    EXPECT_EQ (changes.count, 1);

    // A length field larger than the data: the text that is there is read.
    auto longLength = wrap (stateText ("/presets/User/Long.qf", parametersXml ("<PARAM id=\"Speed\" value=\"7\"/>")));
    static_cast<juce::uint32*> (longLength.getData())[1] = 1u << 30;
    apply (longLength);
    EXPECT_EQ (processor.presetManager.getPresetPath(), "/presets/User/Long.qf");
    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Speed), 7.0f);

    // An enormous path is kept as it is.
    const auto hugePath = "/" + juce::String::repeatedString ("x", 1 << 20) + ".qf";
    apply (wrap (stateText (hugePath, {})));
    EXPECT_EQ (processor.presetManager.getPresetPath(), hugePath);
}

TEST_F (PluginState, parameterValuesFromABlobStayWithinTheirRanges)
{
    const char* const values[] { "abc", "", "nan", "NaN", "inf", "-inf", "1e39", "-1e39", "1e308", "12345678", "-5", "0x10", "3,5" };

    for (auto* value : values)
    {
        juce::String params;

        for (const auto& id : quillfern::test::allParameterIds())
            params << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

        params << "<PARAM id=\"Speed\" value=\"2\"/><PARAM id=\"NoSuchParameter\" value=\"1\"/>";
        apply (wrap (stateText ("/p.qf", parametersXml (params))));

        for (const auto& id : quillfern::test::allParameterIds())
        {
            const auto* parameter = processor.valueTreeState.getParameter (id);
            const auto plain = quillfern::test::plainValue (processor, id);
            const auto range = processor.valueTreeState.getParameterRange (id);
            EXPECT_TRUE (std::isfinite (plain)) << id << " = " << value;
            EXPECT_GE (plain, range.start) << id << " = " << value;
            EXPECT_LE (plain, range.end) << id << " = " << value;
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << id << " = " << value;
        }
    }
}
} // namespace
