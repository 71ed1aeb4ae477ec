#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace qm
{
// The knob panel's description parsed into a grid: which cell holds which control, where the
// section titles sit, which controls are bracketed together and how big the panel is. Geometry
// only, in integer pixels relative to the grid's origin; the panel builds its widgets from it.
struct Layout
{
    static constexpr int cellWidth = 104;
    static constexpr int cellHeight = 122;
    static constexpr int faderHeight = 206;
    static constexpr int rowHeight = 126;
    static constexpr int faderRowHeight = 210;
    static constexpr int maxColumns = 6;
    static constexpr int logoWidth = 190;   // the grid starts right of the logo column
    static constexpr int headerHeight = 48; // and below the header
    static constexpr int meterWidth = 70;   // right of the grid
    static constexpr int chromeHeight = 56; // the header above the grid and a margin below it
    static constexpr int minHeight = 220;

    enum class Kind { parameter, reset };

    // One control of the grid, in entry order. Empty cells take a place but make no control.
    struct Cell
    {
        Kind kind = Kind::parameter;
        int cellX = 0;
        int cellY = 0;
        int cellHeight = Layout::cellHeight;
        juce::String id;               // the parameter shown (parameter cells)
        juce::String linkId;           // the parameter of the link toggle under the knob, if any
        juce::juce_wchar marker = 0;   // '=', '~', '|', '?' or 0
        bool inGroup = false;
        juce::String caption;          // reset cells: the button's text
        juce::StringArray resetIds;    // reset cells: the parameters it resets
    };

    struct Section
    {
        juce::String title;
        int y = 0;
    };

    std::vector<Cell> cells;
    std::vector<Section> sections;
    std::vector<std::pair<int, int>> groups; // first and last cell index of each bracketed group
    juce::String masterBypassId;             // empty when the description has no "!" entry
    int columns = 1;
    int contentHeight = 0;

    int width() const noexcept;
    int height() const noexcept;

    static Layout parse (const juce::StringArray& description);
};
} // namespace qm
