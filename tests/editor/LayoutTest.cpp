/*
 * Checks how a list of short strings is parsed into the panel's geometry. Each entry is a cell, a
 * section title or a special mark, and the parser places cells left to right in rows, with titles
 * closing the row before them. The numbers follow a few rules: columns are 104 px wide, a plain
 * row takes 126 px, a title 30 px, and a title after earlier content adds a 10 px gap. Positions
 * are relative to the knob area, while width() and height() are those of the whole panel.
 */
#include "window/BassPanel.h"
#include "widgets/Layout.h"

#include <gtest/gtest.h>

TEST (Layout, EmptyDescriptionIsOneEmptyColumn)
{
    const auto layout = qm::Layout::parse ({});
    EXPECT_EQ (layout.columns, 1);
    EXPECT_TRUE (layout.cells.empty());
    EXPECT_TRUE (layout.sections.empty());
    // One column of 104 plus 260 px around the knob area gives 364; six columns give 624 + 260 =
    // 884. The height does not follow from the content here: it is 220, where the usual 56 px
    // above an empty area would give only 56.
    EXPECT_EQ (layout.width(), 364);
    EXPECT_EQ (layout.height(), 220);
}

TEST (Layout, ThisPluginsPanelIsSixColumnsAndThreeBands)
{
    const auto layout = qm::Layout::parse (bassPanelLayout());
    EXPECT_EQ (layout.columns, 6);
    EXPECT_EQ (layout.width(), 884);
    EXPECT_EQ (layout.height(), 670);
    EXPECT_EQ (layout.masterBypassId, "bypass");

    ASSERT_EQ (layout.sections.size(), 3u);
    // Traced down the panel: title at 0, cells at 30, row end at 156, gap to 166. The next title
    // puts cells at 196 and 322, ending at 448, so the third title stands at 458, its cells at
    // 488, and the content ends at 614.
    const std::pair<const char*, int> sections[] = { { "Low end", 0 }, { "Compressor", 166 }, { "Tone and output", 458 } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (layout.sections[i].title, sections[i].first);
        EXPECT_EQ (layout.sections[i].y, sections[i].second);
    }

    // id, column, band top, marker, link
    struct Expected { const char* id; int column; int y; juce::juce_wchar marker; const char* link; };
    const Expected cells[] = {
        { "sub", 0, 30, 0, "" },        { "lock", 1, 30, 0, "lockbyp" },  { "lowgain", 2, 30, 0, "" },
        { "compon", 0, 196, '~', "" },  { "mode", 1, 196, '=', "" },      { "thr", 2, 196, 0, "" },
        { "ratio", 3, 196, 0, "" },     { "att", 4, 196, '?', "" },       { "rel", 5, 196, '?', "" },
        { "mix", 0, 322, 0, "" },       { "sc", 1, 322, 0, "" },          { "learn", 2, 322, 0, "" },
        { "harm", 0, 488, 0, "harmbyp" }, { "drive", 1, 488, 0, "drivebyp" }, { "lim", 2, 488, 0, "" },
        { "ceil", 3, 488, 0, "" },      { "out", 4, 488, 0, "" },
    };
    // The sizes must agree before the loop indexes both lists side by side; the order of the
    // description is part of what is checked.
    ASSERT_EQ (layout.cells.size(), std::size (cells));
    for (size_t i = 0; i < std::size (cells); ++i)
    {
        SCOPED_TRACE (cells[i].id);
        const auto& cell = layout.cells[i];
        EXPECT_EQ (cell.id, cells[i].id);
        EXPECT_EQ (cell.cellX, cells[i].column * 104);
        EXPECT_EQ (cell.cellY, cells[i].y);
        EXPECT_EQ (cell.cellHeight, 122);
        EXPECT_EQ (cell.marker, cells[i].marker);
        EXPECT_EQ (cell.linkId, cells[i].link);
    }
    EXPECT_EQ (layout.contentHeight, 614);
}

TEST (Layout, TwoTitlesInARowLeaveATenPixelBand)
{
    const auto layout = qm::Layout::parse ({ "#One", "#Two", "a" });
    ASSERT_EQ (layout.sections.size(), 2u);
    EXPECT_EQ (layout.sections[0].y, 0);
    // The first band ends at 30; the second title adds its 10 px gap and nothing closes.
    EXPECT_EQ (layout.sections[1].y, 40);
    // The second title takes its own 30 px: 40 + 30 = 70.
    EXPECT_EQ (layout.cells[0].cellY, 70);
}

TEST (Layout, TitleAfterAPartRowClosesItFirst)
{
    const auto layout = qm::Layout::parse ({ "a", "b", "#Next", "c", "d", "e" });
    // Titles are not counted as columns: five cells give five columns, although the title splits
    // them into rows of two and three.
    EXPECT_EQ (layout.columns, 5);
    EXPECT_EQ (layout.sections[0].y, 126 + 10);
    EXPECT_EQ (layout.cells[2].cellY, 166);
    EXPECT_EQ (layout.cells[2].cellX, 0);
    EXPECT_EQ (layout.contentHeight, 166 + 126);
}

TEST (Layout, FaderRowIsTallerAndTheNextRowIsNot)
{
    const auto layout = qm::Layout::parse ({ "a", "|b", "c", "d" });
    ASSERT_EQ (layout.columns, 4);
    // Only the fader's own cell grows, to 206 px; its neighbour in the same row keeps 122. The row
    // as a whole takes 206 + 4 = 210.
    EXPECT_EQ (layout.cells[1].cellHeight, 206);
    EXPECT_EQ (layout.cells[0].cellHeight, 122);

    const auto wrapped = qm::Layout::parse ({ "a", "|b", "c", "d", "e", "f", "g", "h" });
    ASSERT_EQ (wrapped.columns, 6);
    // Eight cells wrap after six columns, so index 6 is the first cell of the second row, which
    // goes back to the plain 126 px.
    EXPECT_EQ (wrapped.cells[6].cellY, 210) << "the row after the fader starts 210 lower";
    EXPECT_EQ (wrapped.contentHeight, 210 + 126);
    EXPECT_EQ (wrapped.height(), 210 + 126 + 56);
}

TEST (Layout, EmptyCellsAndResetButtonsTakeCells)
{
    const auto layout = qm::Layout::parse ({ "a", "_", "*Reset: a , b,,c", "!x", "b" });
    EXPECT_EQ (layout.columns, 4) << "'_' and '*' count, '!' does not";
    ASSERT_EQ (layout.cells.size(), 3u) << "the empty cell makes no control";
    EXPECT_EQ (layout.cells[1].kind, qm::Layout::Kind::reset);
    EXPECT_EQ (layout.cells[1].cellX, 208);
    EXPECT_EQ (layout.cells[1].caption, "Reset");
    // The list after the colon is split at commas, spaces are trimmed and the empty item between
    // the two commas is dropped.
    EXPECT_EQ (layout.cells[1].resetIds, juce::StringArray ({ "a", "b", "c" }));
    // The last cell stands in column 3, 3 * 104 = 312, because '_' and '*' moved it along and '!'
    // did not.
    EXPECT_EQ (layout.cells[2].cellX, 312);
}

TEST (Layout, BracketsMakeGroupsAndAddMargin)
{
    const auto layout = qm::Layout::parse ({ "a", "[|b", "c]", "d", "[e]" });
    ASSERT_EQ (layout.groups.size(), 2u);
    // A group is a pair of first and last position, both included, so a single cell in brackets
    // gives the same number twice. The bracket is taken off before the marker is read, which is
    // why "[|b" is still a fader.
    EXPECT_EQ (layout.groups[0], std::make_pair (1, 2));
    EXPECT_EQ (layout.groups[1], std::make_pair (4, 4));
    const bool inGroup[] = { false, true, true, false, true };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (layout.cells[i].inGroup, inGroup[i]) << i;
    EXPECT_EQ (layout.cells[1].id, "b");
    EXPECT_EQ (layout.cells[1].marker, '|');
    EXPECT_EQ (layout.cells[2].id, "c");
    EXPECT_EQ (layout.height(), 210 + 56 + 7) << "a fader row, the header and margin, and the frames' margin";

    const auto tall = qm::Layout::parse ({ "#A", "[a", "b]", "#B", "c" });
    // The 7 px are added once for the panel: one group here adds as much as the two groups above.
    EXPECT_EQ (tall.height(), (40 + 126 + 30 + 126) + 56 + 7);
}

TEST (Layout, LinkTakesTheRestAfterTheFirstArrow)
{
    // The marker comes off the front first, then the text is cut at the first '>', so a later '>'
    // stays in the link's id.
    const auto layout = qm::Layout::parse ({ "?a>b>c" });
    EXPECT_EQ (layout.cells[0].id, "a");
    EXPECT_EQ (layout.cells[0].linkId, "b>c");
    EXPECT_EQ (layout.cells[0].marker, '?');
}
