#include "common/UntrustedXml.h"

#include <expat.h>

#include <limits>

namespace quillfern
{
namespace
{
// Expat streams through the document without recursing; the handlers only count
// and stop it at the first thing refused.
class XmlCheck
{
public:
    explicit XmlCheck (int maxDepthToAllow)
        : parser (XML_ParserCreate ("UTF-8")), // XmlDocument reads every file as UTF-8 too
          maxDepth (maxDepthToAllow)
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetProcessingInstructionHandler (parser, processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~XmlCheck()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    bool run (const char* data, size_t numBytes)
    {
        if (parser == nullptr || maxDepth < 1 || numBytes > (size_t) std::numeric_limits<int>::max())
            return false;

        return XML_Parse (parser, data, (int) numBytes, XML_TRUE) == XML_STATUS_OK && ! refused;
    }

private:
    static XmlCheck& of (void* userData) { return *static_cast<XmlCheck*> (userData); }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char** attributes)
    {
        auto& check = of (userData);
        int count = 0;

        while (attributes[2 * count] != nullptr)
            ++count;

        check.numAttributes += count;

        if (++check.depth > check.maxDepth
            || ++check.numElements > kMaxXmlElements
            || check.numAttributes > kMaxXmlAttributes)
            check.refuse();
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        --of (userData).depth;
    }

    // XmlDocument skips an instruction, then finds text where it expected a tag, steps
    // back before the instruction and skips it again, for ever. Before and after the
    // root it skips them safely.
    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& check = of (userData);

        if (check.depth > 0)
            check.refuse();
    }

    // A DTD declares entities that can expand into elements without bound or read
    // other files; none of our documents has one.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    XML_Parser parser;
    const int maxDepth;
    int depth = 0;
    int numElements = 0;
    int numAttributes = 0;
    bool refused = false;
};

// XmlDocument reads at most eight hex or twelve decimal digits of a character
// reference, then takes what it has and goes on inside the digits. Leading zeros
// make such a reference well-formed, so the count is checked on the text itself
// (a literal "&#" in a comment or CDATA section is held to it too).
bool characterReferencesFitTheParser (const char* data, size_t numBytes)
{
    for (size_t i = 0; i + 1 < numBytes; ++i)
    {
        if (data[i] != '&' || data[i + 1] != '#')
            continue;

        auto j = i + 2;
        const auto hex = j < numBytes && data[j] == 'x';
        const size_t maxDigits = hex ? 8 : 12;

        if (hex)
            ++j;

        const auto firstDigit = j;

        while (j < numBytes && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[j]) >= 0)
            ++j;

        if (j - firstDigit > maxDigits)
            return false;

        i = j - 1;
    }

    return true;
}
} // namespace

bool isXmlSafeToParse (const void* data, size_t numBytes, int maxDepth)
{
    if (data == nullptr || numBytes == 0)
        return false;

    // Expat would follow a UTF-16 byte order mark; JUCE turns each UTF-16 unit into a
    // character of its own, splitting pairs into surrogates that save as invalid UTF-8.
    const auto* text = static_cast<const char*> (data);
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
        return false;

    return XmlCheck (maxDepth).run (text, numBytes) && characterReferencesFitTheParser (text, numBytes);
}

bool isXmlSafeToParse (const juce::MemoryBlock& data, int maxDepth)
{
    return isXmlSafeToParse (data.getData(), data.getSize(), maxDepth);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* data, size_t numBytes)
{
    if (! isXmlSafeToParse (data, numBytes))
        return {};

    // The checked bytes are valid UTF-8, so the text holds exactly what Expat read
    // (a leading UTF-8 byte order mark dropped, as Expat drops it).
    return juce::XmlDocument::parse (juce::String::createStringFromData (data, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::MemoryBlock& data)
{
    return parseUntrustedXml (data.getData(), data.getSize());
}
} // namespace quillfern
