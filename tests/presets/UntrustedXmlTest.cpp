#include "support/PresetTestSupport.h"

#include "common/UntrustedXml.h"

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

// The bytes exactly as written, malformed UTF-8 included.
juce::MemoryBlock bytes (const std::string& text)
{
    return { text.data(), text.size() };
}

juce::MemoryBlock bytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool isSafe (const juce::MemoryBlock& data, int maxDepth = kMaxXmlNestingDepth)
{
    return isXmlSafeToParse (data, maxDepth);
}

// Well-formed texts, several written to mislead a plain count of tags.
const char* const readableTexts[] {
    "<a/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b x=\"1\"/>\r\n</a>\r\n",
    "\xef\xbb\xbf<?xml version=\"1.0\"?><a><b/></a>", // a UTF-8 byte order mark
    "<a><b><c/></b></a>",
    "<a><b><c></c></b><b><c><d/></c></b></a>",
    "<a x=\"/&gt;&lt;/a&gt;\" y='\"/>'><b/></a>",
    "<a x=\"&lt;/a>&lt;/a>&lt;/a>\"><b><c/></b></a>",
    "<a><!-- </a></a> <b><b><b> --><b><c/></b></a>",
    "<a><![CDATA[</a></a><b><b>]]><b/></a>",
    "<a>text &amp; &#x41; &#66; > more<b>tail</b></a>",
    "<a>&#x00000041;&#000000000066;</a>", // as many digits as the parser reads
    "<!-- lead --><?pi x?><a><b></b ></a><?pi after?>\n<!-- trail -->",
};

TEST (UntrustedXml, acceptsWellFormedTextsAtExactlyTheirParsedDepth)
{
    for (auto* text : readableTexts)
    {
        const auto parsed = parseUntrustedXml (bytes (std::string (text)));
        ASSERT_NE (parsed, nullptr) << text;

        const auto depth = elementDepth (*parsed);
        EXPECT_TRUE (isSafe (bytes (std::string (text)), depth)) << text;
        EXPECT_FALSE (isSafe (bytes (std::string (text)), depth - 1)) << text;
    }

    // The parser takes the same characters from references as the text holds.
    EXPECT_EQ (parseUntrustedXml (bytes (std::string ("<a>&#x00000041;&#000000000066;</a>")))->getAllSubText(), "AB");
}

TEST (UntrustedXml, refusesWhatIsNotWellFormedOrCouldHangOrExhaustTheParser)
{
    const std::string refused[] {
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
        "<a><b></",
        "<a><b x=1><c><d/></c></b></a>",
        "<a></b>",
        "<a/><b/>",
        "<a/>trailing <z><z>",
        "<a>text &amp; &unknown; more</a>",
        "<a>text &amp &lt </a>",
        "<a>&AMP;</a>",
        "<a>&#X41;</a>",
        "<a>&#xD800;</a>",
        "<a>&#1;</a>",
        std::string ("<a>\0</a>", 8),
        // The parser would loop for ever on these.
        "<a><?x?>t</a>",
        "<a><?x?><!-- c -->&#32;</a>",
        "<N>&<P><?"
        "?>o;</", // split so the compiler sees no trigraph
        "<Quillfern product=\"Orvel v3\">&<Parameters><?x?>o;</Parameters></Quillfern>",
        "<a><?x?><b/></a>", // harmless, but no instruction inside the root is let through
        // References with more digits than the parser reads: it would take another character.
        "<a>&#x000000041;</a>",
        "<a x=\"&#0000000000065;\"/>",
        // Malformed UTF-8, on which the parser reads past the end of the text.
        "<?x\xff\xff?><a/>",
        "<a>\xc0\xaf</a>",
        "<a n=\"\xc1\xbf\"/>",
        "<a>\xe0\x80\xaf</a>",
        "<a>\xed\xa0\x80</a>",
        "<a>\xf4\x90\x80\x80</a>",
        "<a>\xf8\x88\x80\x80\x80</a>",
        "<a>\xe2\x82</a>",
        // Other encodings: JUCE would split UTF-16 pairs into surrogates, and reads every file as UTF-8.
        std::string ("\xff\xfe<\0a\0/\0>\0", 10),
        std::string ("\xfe\xff\0<\0a\0/\0>", 10),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>",
        "<a><PARAM id=\"Speed\" value=\"1\" value=\"2\"/></a>",
        // No DTD: entities expand without bound, and external ones read other files.
        "<!DOCTYPE a [ <!ENTITY e \"<b>&e;</b>\"> ]><a>&e;</a>",
        "<!DOCTYPE a [ <!ENTITY e \"x\"> ]><a>&e;</a>",
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>",
        "<!DOCTYPE a [ <!ENTITY % p SYSTEM \"/etc/hostname\"> %p; ]><a/>",
        "<!DOCTYPE a [ <!ENTITY e SYSTEM \"/etc/hostname\"> ]><a>&e;</a>",
        quillfern::test::deeplyNested (100000).toStdString(),
    };

    for (const auto& text : refused)
    {
        EXPECT_FALSE (isSafe (bytes (text))) << text.substr (0, 80);
        EXPECT_EQ (parseUntrustedXml (bytes (text)), nullptr) << text.substr (0, 80);
    }

    const auto elements = [] (int count) { return bytes ("<a>" + juce::String::repeatedString ("<b/>", count - 1) + "</a>"); };
    EXPECT_TRUE (isSafe (elements (kMaxXmlElements)));
    EXPECT_FALSE (isSafe (elements (kMaxXmlElements + 1)));

    const auto attributes = [] (int count) {
        juce::String text ("<a>");

        for (int i = 0; i < count; i += 4)
            text << "<b w" << i << "=\"\" x=\"\" y=\"\" z=\"\"/>";

        return bytes (text + "</a>");
    };
    EXPECT_TRUE (isSafe (attributes (kMaxXmlAttributes)));
    EXPECT_FALSE (isSafe (attributes (kMaxXmlAttributes + 4)));

    EXPECT_TRUE (isSafe (bytes (quillfern::test::deeplyNested (kMaxXmlNestingDepth))));
    EXPECT_FALSE (isSafe (bytes (quillfern::test::deeplyNested (kMaxXmlNestingDepth + 1))));
}

TEST (UntrustedXml, agreesWithTheParserOnEveryCutOfAReadableText)
{
    // Every prefix of a mixed document: whatever the check accepts, the parser reads
    // to no deeper level.
    const juce::String text ("<?xml version=\"1.0\"?><a p='&quot;/>'><!-- </a> --><b><c x=\"1\"/>t&amp;<![CDATA[<d>]]></b><e></e></a>");

    for (int length = 0; length <= text.length(); ++length)
    {
        const auto cut = text.substring (0, length);

        if (isSafe (bytes (cut), 3))
        {
            const auto parsed = juce::XmlDocument::parse (cut);
            ASSERT_NE (parsed, nullptr) << cut;
            EXPECT_LE (elementDepth (*parsed), 3) << cut;
        }
    }

    EXPECT_TRUE (isSafe (bytes (text), 3));
}
} // namespace
