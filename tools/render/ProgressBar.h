#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on stderr, drawn only when stderr is a terminal, so that logs and
// pipes get nothing but the summary.
class ProgressBar
{
public:
    ProgressBar (juce::String label, juce::int64 total);
    ~ProgressBar();

    void update (juce::int64 done);

private:
    juce::String label;
    juce::int64 total;
    bool enabled;
    int shownPercent = -1;
};
