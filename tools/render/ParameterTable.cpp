/*
 * Builds the text shown by --list and by range errors. formatNumber gives every number its short
 * form. describeRange appends either the unit label or, for stepped parameters, the numbered items
 * from describeItems. list collects one row per ranged parameter and pads each column to its
 * widest cell.
 */
#include "ParameterTable.h"

namespace ParameterTable
{
namespace
{
// Items of a choice or switch, numbered as --set expects them.
juce::String describeItems (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    juce::StringArray items;

    // Walks from start to end by the interval, converting each plain value to normalised to ask
    // the parameter for its text; describeRange calls this only when the interval is positive.
    for (auto value = range.start; value <= range.end; value += range.interval)
        items.add (formatNumber (static_cast<double> (value)) + " "
                   + parameter.getText (parameter.convertTo0to1 (value), 32));

    return items.joinIntoString (", ");
}

float defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

juce::String formatNumber (double value)
{
    // Six decimals, then trailing zeros and a bare point are trimmed: 0.500000 becomes 0.5 and
    // 100.000000 becomes 100. A tiny negative that prints as "-0" becomes "0".
    auto text = juce::String (value, 6);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}

juce::String describeRange (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    auto text = formatNumber (static_cast<double> (range.start)) + " to " + formatNumber (static_cast<double> (range.end));

    if (range.interval > 0.0f)
        return text + " (" + describeItems (parameter) + ")";

    if (parameter.getLabel().isNotEmpty())
        text << " " << parameter.getLabel();

    return text;
}

juce::String list (const juce::AudioProcessor& processor)
{
    struct Row
    {
        juce::String id, name, range, defaultValue;
    };

    std::vector<Row> rows { { "ID", "Name", "Range", "Default" } };

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            rows.push_back ({ ranged->getParameterID(), ranged->getName (64), describeRange (*ranged),
                              formatNumber (static_cast<double> (defaultPlainValue (*ranged))) });

    // The heading row is in rows, so the widths also cover the headings. Each column gets two
    // spaces beyond its widest cell, and the last column is left unpadded.
    int idWidth = 0, nameWidth = 0, rangeWidth = 0;
    for (const auto& row : rows)
    {
        idWidth = juce::jmax (idWidth, row.id.length());
        nameWidth = juce::jmax (nameWidth, row.name.length());
        rangeWidth = juce::jmax (rangeWidth, row.range.length());
    }

    juce::String text;
    for (const auto& row : rows)
        text << row.id.paddedRight (' ', idWidth + 2) << row.name.paddedRight (' ', nameWidth + 2)
             << row.range.paddedRight (' ', rangeWidth + 2) << row.defaultValue << "\n";

    return text;
}
} // namespace ParameterTable
