/*
 * Turns a list of short text entries into a grid of cells, section titles and groups, in pixels.
 * Layout::parse first counts the entries that take a cell, because the column count must be fixed
 * before the first row can wrap, then feeds the entries to a Parser in order and takes the result
 * from finish. Cells get their place from entry order alone.
 */
#include "widgets/Layout.h"

#include <algorithm>

namespace qm
{
namespace
{
// Blank "_" and reset "*" entries count too, since both use up a column.
bool takesCell (const juce::String& entry)
{
    return ! entry.startsWithChar ('#') && ! entry.startsWithChar ('!');
}

// "*Caption:id1,id2": a button that puts the listed parameters back to their defaults.
Layout::Cell resetCell (const juce::String& entry)
{
    Layout::Cell cell;
    cell.kind = Layout::Kind::reset;
    cell.caption = entry.substring (1).upToFirstOccurrenceOf (":", false, false);
    cell.resetIds.addTokens (entry.fromFirstOccurrenceOf (":", false, false), ",", {});
    cell.resetIds.trim();
    cell.resetIds.removeEmptyStrings();
    return cell;
}

struct ParameterEntry
{
    Layout::Cell cell;
    bool opensGroup = false;
    bool closesGroup = false;
};

// "[", then "]" at the end, then one marker, then "id" or "id>linkId".
ParameterEntry parameterEntry (juce::String entry)
{
    ParameterEntry parsed;
    if (entry.startsWithChar ('['))
    {
        parsed.opensGroup = true;
        entry = entry.substring (1);
    }
    if (entry.endsWithChar (']'))
    {
        parsed.closesGroup = true;
        entry = entry.dropLastCharacters (1);
    }
    // Only the first marker is taken: "[=gain>sync]" gives marker '=', id "gain" and link "sync",
    // while "=~x" leaves "~x" as the id.
    for (const auto marker : { '=', '~', '|', '?' })
        if (entry.startsWithChar (marker))
        {
            parsed.cell.marker = marker;
            entry = entry.substring (1);
            break;
        }
    parsed.cell.id = entry.upToFirstOccurrenceOf (">", false, false);
    if (entry.containsChar ('>'))
        parsed.cell.linkId = entry.fromFirstOccurrenceOf (">", false, false);
    return parsed;
}

// Walks the description once, keeping the current column, the top of the current row and its height.
class Parser
{
public:
    explicit Parser (int columns) { layout.columns = columns; }

    void add (const juce::String& entry)
    {
        if (entry.startsWithChar ('#'))
            section (entry.substring (1));
        else if (entry.startsWithChar ('!'))
            layout.masterBypassId = entry.substring (1);
        else
            cell (entry);
    }

    // Moves the layout out, so call it once, after the last add. A row still being filled is not
    // in y yet; a full one is, and col is then 0.
    Layout finish()
    {
        layout.contentHeight = col >= 1 ? y + rowH : y;
        return std::move (layout);
    }

private:
    Layout layout;
    int col = 0;
    int y = 0;
    int rowH = Layout::rowHeight;
    bool inGroup = false;

    void closeRow()
    {
        y += rowH;
        col = 0;
        rowH = Layout::rowHeight;
    }

    // With one plain row between them, two titles sit at 0 and 166: 30 for the first title, 126
    // for the row, 10 of gap.
    void section (const juce::String& title)
    {
        if (col >= 1)
            closeRow();
        // The first title sits at the very top; later ones leave a gap above.
        if (! layout.sections.empty() || y != 0)
            y += 10;
        layout.sections.push_back ({ title, y });
        y += 30;
    }

    void cell (const juce::String& entry)
    {
        if (entry.startsWithChar ('*'))
            place (resetCell (entry));
        else if (entry != "_")
            place (parameterCell (entry));

        if (col + 1 == layout.columns)
            closeRow();
        else
            ++col;
    }

    // Must run before place pushes the cell, since the current cell count serves as the new cell's
    // index. An open group grows with each parameter cell, across rows and sections, until an
    // entry ends in ']'.
    Layout::Cell parameterCell (const juce::String& entry)
    {
        auto parsed = parameterEntry (entry);
        const int index = (int) layout.cells.size();
        if (parsed.opensGroup)
        {
            inGroup = true;
            layout.groups.emplace_back (index, index);
        }
        if (inGroup)
        {
            parsed.cell.inGroup = true;
            layout.groups.back().second = index;
        }
        if (parsed.closesGroup)
            inGroup = false;
        if (parsed.cell.marker == '|')
        {
            parsed.cell.cellHeight = Layout::faderHeight;
            // One fader makes the whole row taller, whatever its column, until closeRow puts the
            // height back.
            rowH = Layout::faderRowHeight;
        }
        return parsed.cell;
    }

    void place (Layout::Cell cell)
    {
        cell.cellX = col * Layout::cellWidth;
        cell.cellY = y;
        layout.cells.push_back (std::move (cell));
    }
};
} // namespace

int Layout::width() const noexcept
{
    return columns * cellWidth + logoWidth + meterWidth;
}

// Two plain rows need 252 + 56 = 308, or 315 with a group; one row's 182 is raised to 220.
int Layout::height() const noexcept
{
    const int frameMargin = groups.empty() ? 0 : 7;
    return std::max (minHeight, contentHeight + chromeHeight + frameMargin);
}

Layout Layout::parse (const juce::StringArray& description)
{
    // Four cells give four columns; eight give six, with two in the second row; none still gives
    // one.
    const auto cellEntries = (int) std::count_if (description.begin(), description.end(), takesCell);
    Parser parser (std::clamp (cellEntries, 1, maxColumns));
    for (const auto& entry : description)
        parser.add (entry);
    return parser.finish();
}
} // namespace qm
