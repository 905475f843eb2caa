#include "tests/presets/PresetTestSupport.h"

#include "presets/XmlNestingGuard.h"

using namespace quillfern;

namespace
{
// Levels of elements in a parsed tree (text elements not counted), the root being 1.
int elementDepth (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, elementDepth (*child));

    return 1 + deepest;
}

// Texts the parser reads, several written to mislead a plain count of tags.
const char* const readableTexts[] {
    "<a/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b x=\"1\"/>\r\n</a>\r\n",
    "<a><b><c/></b></a>",
    "<a><b><c></c></b><b><c><d/></c></b></a>",
    "<a x=\"/&gt;&lt;/a&gt;\" y='\"/>'><b/></a>",
    "<a x=\"</a></a></a>\"><b><c/></b></a>",
    "<a><!-- </a></a> <b><b><b> --><b><c/></b></a>",
    "<a><![CDATA[</a></a><b><b>]]><b/></a>",
    "<a>text &amp; &#x41; &#66; &unknown; > more<b>tail</b></a>",
    "<!-- lead --><?pi x?><a><?pi </a> ?><b></b ></a>trailing <z><z>",
    "<a><b x=1><c><d/></c></b></a>",           // an unquoted value ends b's start early
    "<a><b></",                                 // a close tag without '>' unwinds every level
};

TEST (XmlNestingGuard, acceptsReadableTextsAtExactlyTheirParsedDepth)
{
    for (auto* text : readableTexts)
    {
        const auto parsed = juce::XmlDocument::parse (text);
        ASSERT_NE (parsed, nullptr) << text;

        const auto depth = elementDepth (*parsed);
        EXPECT_TRUE (isXmlSafeToParse (text, depth)) << text;
        EXPECT_FALSE (isXmlSafeToParse (text, depth - 1)) << text;
    }
}

TEST (XmlNestingGuard, refusesWhatTheParserRejectsRepeatedAttributesAndWhatCouldExhaustItsStack)
{
    const juce::String refused[] {
        "",
        "not xml",
        "<a><b>",
        "<a><b x></b></a>",
        "<a \"x\"></a>",
        "<a x=\"unterminated></a>",
        "<a><!-- unterminated </a>",
        "<a><![CDATA[ unterminated </a>",
        "<a>< ></a>",
        "<a x=\"&#x",
        "<a><?x?>t</a>",    // the parser would loop for ever
        "<a>text &amp &lt </a>", // entities without ';': the parser fails only after searching on
        juce::String (juce::CharPointer_UTF8 ("<?x\xff\xff?><a/>")),
        "<a><PARAM id=\"Speed\" value=\"1\" value=\"2\"/></a>",       // the parser's hex entity would step past the end of the text
        "<!DOCTYPE a [ <!ENTITY e \"<b>&e;</b>\"> ]><a>&e;</a>",
        orvel::test::deeplyNested (100000),
    };

    for (const auto& text : refused)
    {
        EXPECT_FALSE (isXmlSafeToParse (text, kMaxXmlNestingDepth)) << text.substring (0, 80);
        EXPECT_EQ (parseUntrustedXml (text), nullptr) << text.substring (0, 80);
    }

    const auto elements = [] (int count) { return "<a>" + juce::String::repeatedString ("<b/>", count - 1) + "</a>"; };
    EXPECT_TRUE (isXmlSafeToParse (elements (kMaxXmlElements), kMaxXmlNestingDepth));
    EXPECT_FALSE (isXmlSafeToParse (elements (kMaxXmlElements + 1), kMaxXmlNestingDepth));

    const auto attributes = [] (int count)
    {
        juce::String text ("<a>");

        for (int i = 0; i < count; i += 4)
            text << "<b w" << i << "=\"\" x=\"\" y=\"\" z=\"\"/>";

        return text + "</a>";
    };
    EXPECT_TRUE (isXmlSafeToParse (attributes (kMaxXmlAttributes), kMaxXmlNestingDepth));
    EXPECT_FALSE (isXmlSafeToParse (attributes (kMaxXmlAttributes + 4), kMaxXmlNestingDepth));

    EXPECT_TRUE (isXmlSafeToParse (orvel::test::deeplyNested (kMaxXmlNestingDepth), kMaxXmlNestingDepth));
    EXPECT_FALSE (isXmlSafeToParse (orvel::test::deeplyNested (kMaxXmlNestingDepth + 1), kMaxXmlNestingDepth));
}

TEST (XmlNestingGuard, agreesWithTheParserOnEveryCutOfAReadableText)
{
    // Every prefix of a mixed document: whatever the walk accepts, the parser reads
    // to no deeper level.
    const juce::String text ("<?xml version=\"1.0\"?><a p='&quot;/>'><!-- </a> --><b><c x=\"1\"/>t&amp;<![CDATA[<d>]]></b><e></e></a>");

    for (int length = 0; length <= text.length(); ++length)
    {
        const auto cut = text.substring (0, length);

        if (isXmlSafeToParse (cut, 3))
        {
            const auto parsed = juce::XmlDocument::parse (cut);
            ASSERT_NE (parsed, nullptr) << cut;
            EXPECT_LE (elementDepth (*parsed), 3) << cut;
        }
    }
}
} // namespace
