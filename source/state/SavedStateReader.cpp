#include "SavedStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <cstring>
#include <string_view>

namespace SavedStateReader
{
namespace
{
constexpr int headerSize = 8;
constexpr char stateBlockMagic[] = { 'V', 'C', '2', '!' }; // what copyXmlToBinary writes first

// Counts element nesting without parsing. Quoted attribute values are skipped, so
// "/>" inside a value does not hide a level; comments and CDATA may over-count,
// which only ever rejects a block that no saved state would look like.
bool nestsDeeperThan (const char* text, size_t length, int maximumDepth)
{
    auto depth = 0;
    auto inTag = false;
    auto selfClosing = false;
    char quote = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = text[i];

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            continue;
        }

        if (! inTag)
        {
            if (c != '<' || i + 1 >= length)
                continue;

            const auto next = text[i + 1];

            if (next == '/')
                depth = juce::jmax (0, depth - 1);
            else if (next != '?' && next != '!')
            {
                inTag = true;
                selfClosing = false;

                if (++depth > maximumDepth)
                    return true;
            }

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            inTag = false;
            if (selfClosing)
                depth = juce::jmax (0, depth - 1);
        }

        selfClosing = (c == '/');
    }

    return false;
}

// JUCE's number parser gathers the exponent in an int, which overflows
// (undefined behaviour) on a long run of exponent digits. A saved state never
// has more than three, so text with more is read as a number that is not finite.
constexpr int maximumExponentDigits = 4;

bool exponentFitsTheParser (const juce::String& text)
{
    auto inExponent = false;
    auto exponentDigits = 0;

    for (const auto c : text)
    {
        if (c == 'e' || c == 'E')
        {
            inExponent = true;
            exponentDigits = 0;
        }
        else if (inExponent && juce::CharacterFunctions::isDigit (c))
        {
            if (++exponentDigits > maximumExponentDigits)
                return false;
        }
        else if (c != '+' && c != '-')
        {
            inExponent = false;
        }
    }

    return true;
}

// JUCE's XML parser never returns from some texts with a processing instruction
// after the declaration (the fuzzer found a state with a second "<?xml ...?>"
// among the root's children). A saved state has one declaration, at the start,
// and no comment, doctype or CDATA section, so any later "<?" or "<!" means the
// block is not one. Attribute values cannot hide a '<': it is always escaped.
bool hasMarkupAfterTheDeclaration (const char* text, size_t length)
{
    const std::string_view view (text, length);
    auto start = view.find_first_not_of (" \t\r\n");

    if (start != std::string_view::npos && view.compare (start, 2, "<?") == 0)
    {
        const auto end = view.find ("?>", start + 2);
        start = end == std::string_view::npos ? view.size() : end + 2;
    }

    if (start == std::string_view::npos || start >= view.size())
        return false;

    return view.find ("<?", start) != std::string_view::npos || view.find ("<!", start) != std::string_view::npos;
}

std::optional<float> readFiniteFloat (const juce::XmlElement& element, const juce::String& attributeName)
{
    if (! element.hasAttribute (attributeName) || ! exponentFitsTheParser (element.getStringAttribute (attributeName)))
        return std::nullopt;

    const auto value = static_cast<float> (element.getDoubleAttribute (attributeName));
    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}
// Every lead byte followed by exactly its continuation bytes, and no zero byte
// inside the text. JUCE's own check (CharPointer_UTF8::isValidString) looks only
// at the decoded value and lets a lead byte without continuation through.
bool isWellFormedUtf8 (const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const auto byte = static_cast<unsigned char> (text[i]);

        if (byte == 0)
            return i + 1 == length; // the terminating zero a state block ends with

        const auto continuations = byte < 0x80 ? 0 : byte >= 0xc2 && byte <= 0xdf ? 1 : byte >= 0xe0 && byte <= 0xef ? 2 : byte >= 0xf0 && byte <= 0xf4 ? 3 : -1;

        if (continuations < 0 || i + static_cast<size_t> (continuations) >= length)
            return false;

        for (auto k = 0; k < continuations; ++k)
            if ((static_cast<unsigned char> (text[++i]) & 0xc0) != 0x80)
                return false;
    }

    return true;
}

// An attribute given twice is read as its first value by XmlElement and as its
// last by the parameter state's tree, so the macro and the parameters would
// disagree about one state (found by the fuzzer). No saved state repeats one.
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! names.addIfNotAlreadyThere (element.getAttributeName (i)))
            return true;

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}

// Two children for one parameter: the tree keeps both, the parameter takes the
// last and a later save writes the stale first one back, so the same block
// restores to a different sound the second time (found by the fuzzer). No saved
// state names a parameter twice.
bool repeatsAParameter (const juce::XmlElement& root)
{
    juce::StringArray ids;

    for (const auto* child : root.getChildIterator())
        if (child->hasAttribute ("id") && ! ids.addIfNotAlreadyThere (child->getStringAttribute ("id")))
            return true;

    return false;
}
} // namespace

Reading read (const void* data, int sizeInBytes)
{
    const auto refuse = [] (const juce::String& problem) { return Reading { nullptr, problem }; };

    if (data == nullptr || sizeInBytes <= 0)
        return refuse ("it is empty");

    if (sizeInBytes <= headerSize)
        return refuse ("it is " + juce::String (sizeInBytes) + " bytes long, too short to be a state block");

    if (std::memcmp (data, stateBlockMagic, 4) != 0)
        return refuse ("it does not start with a state block's header");

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (storedLength <= 0)
        return refuse ("its header gives no length for the text");

    const auto textLength = static_cast<size_t> (juce::jmin (sizeInBytes - headerSize, storedLength));
    const auto* text = static_cast<const char*> (data) + headerSize;

    if (nestsDeeperThan (text, textLength, maximumNestingDepth))
        return refuse ("its elements nest deeper than " + juce::String (maximumNestingDepth) + " levels");

    if (hasMarkupAfterTheDeclaration (text, textLength))
        return refuse ("it holds markup no state has (\"<?\" or \"<!\" after the declaration)");

    // JUCE's XML parser steps over a broken UTF-8 sequence by its lead byte and
    // can run past the end of the text; such a block is no saved state anyway.
    if (! isWellFormedUtf8 (text, textLength))
        return refuse ("its text is not well-formed UTF-8");

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return refuse (storedLength > sizeInBytes - headerSize
                           ? "it is cut short: the header announces " + juce::String (storedLength) + " bytes of text, "
                                 + juce::String (sizeInBytes - headerSize) + " follow"
                           : juce::String ("its text is not XML"));

    if (! xml->getTagName().equalsIgnoreCase (rootTag))
        return refuse ("its root element is <" + xml->getTagName() + ">, not <" + rootTag + ">");

    if (repeatsAnAttribute (*xml))
        return refuse ("an element in it gives one attribute twice");

    if (repeatsAParameter (*xml))
        return refuse ("it names a parameter twice");

    return { std::move (xml), {} };
}

void dropNonFiniteParameterValues (juce::XmlElement& root)
{
    static const juce::Identifier valueAttribute { "value" };

    for (auto* child : root.getChildIterator())
        if (child->hasAttribute (valueAttribute.toString()) && ! readFiniteFloat (*child, valueAttribute.toString()))
            child->removeAttribute (valueAttribute);
}

std::optional<float> readParameterValue (const juce::XmlElement& root, const juce::String& parameterID)
{
    if (const auto* child = root.getChildByAttribute ("id", parameterID))
        return readFiniteFloat (*child, "value");

    return std::nullopt;
}

float readOffset (const juce::XmlElement& root, const juce::String& attributeName)
{
    return juce::jlimit (-1.0f, 1.0f, readFiniteFloat (root, attributeName).value_or (0.0f));
}

std::optional<float> readSnapshotField (const juce::XmlElement& root, const juce::String& attributeName,
                                        float minimum, float maximum)
{
    if (auto value = readFiniteFloat (root, attributeName))
        return juce::jlimit (minimum, maximum, *value);

    return std::nullopt;
}
} // namespace SavedStateReader
