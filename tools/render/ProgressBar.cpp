/*
 * Redraws one stderr line in place whenever the whole percentage changes, and ends that line on
 * destruction if anything was drawn.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int width = 40;
}

// A total of zero becomes 1, which keeps the division in update valid.
ProgressBar::ProgressBar (juce::String labelText, juce::int64 totalUnits)
    : label (std::move (labelText)), total (std::max<juce::int64> (1, totalUnits)), enabled (isatty (STDERR_FILENO) != 0)
{
}

ProgressBar::~ProgressBar()
{
    if (enabled && shownPercent >= 0)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (juce::int64 done)
{
    // Progress past the total stays at 100%; 50 of 200 gives 25%, or 10 of the 40 cells.
    const auto percent = (int) (100 * std::min (done, total) / total);
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    const auto filled = percent * width / 100;
    std::fprintf (stderr, "\r%-8s [%s%s] %3d%%", label.toRawUTF8(),
                  juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}
