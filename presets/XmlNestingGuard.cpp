#include "presets/XmlNestingGuard.h"

#include <limits>
#include <set>

namespace quillfern
{
namespace
{
// The character class of XmlDocument's tag and attribute names, with its table.
bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c)
        || c == '_' || c == '-' || c == ':' || c == '.';
}

juce::String::CharPointerType findEndOfToken (juce::String::CharPointerType p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;

    return p;
}

// Mirrors XmlDocument's reading step by step on the same character pointer, so it
// moves through the text exactly as the parser does. Wherever the parser would
// stop with an error, this refuses; wherever it would nest, this counts. It also
// refuses an element that repeats an attribute: the parser keeps both, a value tree
// built from the element holds one while a parameter is set from the other, and
// the next save would not hold what the instance plays.
class NestingWalk
{
public:
    NestingWalk (const juce::String& text, int maxDepthToAllow)
        : input (text.getCharPointer()),
          maxDepth (maxDepthToAllow)
    {
    }

    bool run()
    {
        if (input.isEmpty() || maxDepth < 1)
            return false;

        // A String keeps malformed UTF-8 bytes as they came. The parser steps over a
        // character by its lead byte alone but counts characters by their real
        // length, so on such bytes it lands past the end of the text.
        if (! juce::CharPointer_UTF8::isValidString (input.getAddress(), std::numeric_limits<int>::max()))
            return false;

        if (! skipHeader() || startsWith ("<!DOCTYPE"))
            return false;

        const auto root = readElementStart();

        if (root == Element::none || failed)
            return false;

        if (root == Element::empty)
            return true;

        return readContent();
    }

private:
    enum class Element
    {
        none,  // no element read
        empty, // an element without children to read ("/>", or a start that ends early)
        open   // the start tag ended with '>': children follow
    };

    bool startsWith (const char* text) const noexcept
    {
        const juce::CharPointer_ASCII prefix (text);
        return juce::CharacterFunctions::compareUpTo (input, prefix, (int) prefix.length()) == 0;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (closeComment < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += closeComment + 3;
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    const auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                    if (closeBracket < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += closeBracket + 2;
                    continue;
                }
            }

            return;
        }
    }

    bool skipHeader()
    {
        skipNextWhiteSpace();

        if (startsWith ("<?xml"))
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

            if (headerEnd.isEmpty())
                return false;

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        return true;
    }

    void skipEntity()
    {
        ++input;

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const juce::CharPointer_ASCII entity (name);
            const auto length = (int) entity.length();

            if (input.compareIgnoreCaseUpTo (entity, length) == 0)
            {
                input += length;
                return;
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;

                while (input[0] != ';')
                {
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                        break;

                    ++input;
                }

                // The parser steps over the character that ended the digits, even
                // when it is the end of the text, and would read past the end.
                if (*input == 0)
                    failed = true;
                else
                    ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;

                for (;;)
                {
                    const auto firstChar = input[0];

                    if (firstChar == 0)
                        return;

                    if (firstChar == ';' || ++numChars > 12)
                        break;

                    ++input;
                }

                ++input;
            }

            return;
        }

        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
            outOfData = true;
        else
            input += closingSemiColon + 1; // without a DOCTYPE a named entity stays text
    }

    void skipQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData && ! failed)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                skipEntity();
                continue;
            }

            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    failed = true;
                    return;
                }

                ++input;
            }
        }
    }

    Element readElementStart()
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return Element::none;

        if (++numElements > kMaxXmlElements)
        {
            failed = true;
            return Element::none;
        }

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
            {
                failed = true;
                return Element::none;
            }
        }

        input = endOfToken;
        std::set<juce::String> attributeNames;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Element::empty;
            }

            if (c == '>')
            {
                ++input;
                return Element::open;
            }

            if (! isIdentifierChar (c))
            {
                if (! outOfData)
                    failed = true;

                return Element::empty;
            }

            const auto attributeNameEnd = findEndOfToken (input);

            if (++numAttributes > kMaxXmlAttributes
                || ! attributeNames.insert (juce::String (input, attributeNameEnd)).second)
            {
                failed = true;
                return Element::empty;
            }

            input = attributeNameEnd;
            skipNextWhiteSpace();

            if (readNextChar() != '=')
            {
                failed = true;
                return Element::empty;
            }

            skipNextWhiteSpace();
            const auto nextChar = *input;

            if (nextChar != '"' && nextChar != '\'')
                return Element::empty;

            skipQuotedString();

            if (failed)
                return Element::empty;
        }
    }

    bool skipText()
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (closeComment < 0)
                        return false;

                    input += closeComment + 3;
                    continue;
                }

                return true;
            }

            if (c == 0)
                return false;

            if (c == '&')
            {
                // An entity without its ';' runs out of data: the parser then fails, but
                // only after searching the rest of the text once for every later '&'.
                skipEntity();

                if (failed || outOfData)
                    return false;

                continue;
            }

            for (;; ++input)
            {
                auto nextChar = *input;

                if (nextChar == '\r')
                {
                    nextChar = '\n';

                    if (input[1] == '\n')
                        continue;
                }

                if (nextChar == '<' || nextChar == '&')
                    break;

                if (nextChar == 0)
                    return false;
            }
        }
    }

    // The children of the open root and of every element below it without recursion;
    // every element counts one level below its parent, the root being level 1.
    bool readContent()
    {
        int depth = 1;

        while (depth > 0)
        {
            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
                return false;

            if (*input != '<')
            {
                input = preWhitespaceInput;

                if (! skipText())
                    return false;

                // Text that ends where it began (a processing instruction followed
                // by text) sends the parser round this loop for ever.
                if (input == preWhitespaceInput)
                    return false;

                continue;
            }

            if (input[1] == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                if (closeTag >= 0)
                    input += closeTag + 1;

                --depth;
                continue;
            }

            if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                const auto end = input.indexOf (juce::CharPointer_ASCII ("]]>"));

                if (end < 0)
                    return false;

                input += end + 3;
                continue;
            }

            const auto child = readElementStart();

            if (failed || child == Element::none)
                return false;

            if (depth + 1 > maxDepth)
                return false;

            if (child == Element::open)
                ++depth;
        }

        return true;
    }

    juce::String::CharPointerType input;
    const int maxDepth;
    int numElements = 0;
    int numAttributes = 0;
    bool outOfData = false;
    bool failed = false;
};
} // namespace

bool isXmlSafeToParse (const juce::String& text, int maxDepth)
{
    return NestingWalk (text, maxDepth).run();
}

juce::String readXmlFileText (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() <= 2)
        return {};

    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (! isXmlSafeToParse (text, kMaxXmlNestingDepth))
        return {};

    return juce::XmlDocument::parse (text);
}
} // namespace quillfern
