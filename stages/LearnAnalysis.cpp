#include "stages/LearnAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int size = LearnCapture::capacity;

constexpr float quietestPeakDb = -60.0f;
constexpr float activeRangeDb = 45.0f;
constexpr int minActiveValues = 300;

// An onset stands within 30 dB of the peak, has risen 6 dB over the last 40 ms and is the
// loudest point within 60 ms on either side; the scan then skips past that neighbourhood.
constexpr float onsetRangeDb = 30.0f;
constexpr float onsetRiseDb = 6.0f;
constexpr int riseSpan = 40;
constexpr int onsetSpan = 60;
constexpr int firstOnset = onsetSpan;
constexpr int lastOnset = size - onsetSpan - 1;
constexpr int maxOnsets = (lastOnset - firstOnset) / (onsetSpan + 1) + 1;

constexpr float decayDropDb = 10.0f;
constexpr int maxDecayMs = 1499;

// Attack minimum per style (Clean, Vox, Opto, FET): Opto cannot follow faster than 10 ms, FET can
// go very fast.
constexpr float minAttackMs[] = { 1.0f, 1.0f, 10.0f, 0.2f };

float lin (float db) { return std::pow (10.0f, db / 20.0f); }

float limit (float value, float lower, float upper)
{
    return value < lower ? lower : std::min (value, upper);
}

// A small fixed-size list of per-onset measurements with its lower median.
struct Candidates
{
    float values[maxOnsets];
    int count = 0;

    void add (float v) { values[count++] = v; }

    float lowerMedian (float fallback)
    {
        if (count == 0)
            return fallback;
        auto* middle = values + (count - 1) / 2;
        std::nth_element (values, middle, values + count);
        return *middle;
    }
};

struct Levels
{
    float p95;
    float p50;
};

// Percentiles of the values within the active range below the peak; false when too few.
bool levelStatistics (const float* db, float peak, Levels& levels)
{
    float active[size];
    int n = 0;
    for (int i = 0; i < size; ++i)
        if (db[i] > peak - activeRangeDb)
            active[n++] = db[i];

    if (n < minActiveValues)
        return false;

    auto at = [&] (float fraction)
    {
        auto* nth = active + (int) ((float) (n - 1) * fraction);
        std::nth_element (active, nth, active + n);
        return *nth;
    };
    levels.p95 = at (0.95f);
    levels.p50 = at (0.5f);
    return true;
}

bool isOnset (const float* db, int j, float peak)
{
    if (db[j] < peak - onsetRangeDb || db[j] - db[j - riseSpan] < onsetRiseDb)
        return false;

    for (int k = j - onsetSpan; k <= j + onsetSpan; ++k)
        if (db[k] > db[j])
            return false;
    return true;
}

int findOnsets (const float* db, float peak, int* onsets)
{
    int count = 0;
    for (int j = firstOnset; j <= lastOnset;)
    {
        if (isOnset (db, j, peak))
        {
            onsets[count++] = j;
            j += onsetSpan + 1;
        }
        else
        {
            ++j;
        }
    }
    return count;
}

// Walks back from `from` towards the start of the rise window and returns the index just after
// the first value below the level; the window start when there is none.
int lastIndexAtOrAbove (const float* db, int from, int windowStart, float level)
{
    for (int k = from; k >= windowStart; --k)
        if (lin (db[k]) < level)
            return k + 1;
    return windowStart;
}

// Rise time of an onset in milliseconds, from 25 % to 75 % of its rise in linear amplitude.
int riseMs (const float* db, int i)
{
    const int windowStart = i - riseSpan;
    const float top = lin (db[i]);
    float base = top;
    for (int k = windowStart; k < i; ++k)
        base = std::min (base, lin (db[k]));
    const float range = top - base;

    const int upper = lastIndexAtOrAbove (db, i - 1, windowStart, base + 0.75f * range);
    const int lower = lastIndexAtOrAbove (db, upper - 1, windowStart, base + 0.25f * range);
    const int rise = upper - lower;
    return rise < 2 ? 1 : rise;
}

// Milliseconds until the level has fallen 10 dB below the onset, bounded by the buffer's end
// and by 1.5 s.
int decayMs (const float* db, int i)
{
    if (i > size - 2)
        return 0;

    int m = 1;
    while (i + m - 1 <= size - 3 && m <= maxDecayMs && db[i + m] > db[i] - decayDropDb)
        ++m;
    return m;
}

struct Timing
{
    float attackMs;
    float releaseMs;
};

Timing onsetTiming (const float* db, float peak)
{
    int onsets[maxOnsets];
    const int count = findOnsets (db, peak, onsets);

    Candidates attacks, decays, intervals;
    for (int n = 0; n < count; ++n)
    {
        attacks.add (2.0f * (float) riseMs (db, onsets[n]));
        decays.add ((float) decayMs (db, onsets[n]));
        if (n > 0)
            intervals.add ((float) (onsets[n] - onsets[n - 1]));
    }

    const float fromSpacing = intervals.count > 0 ? 0.6f * intervals.lowerMedian (0.0f) : 360.0f;
    return { 1.5f * attacks.lowerMedian (30.0f), std::min (fromSpacing, decays.lowerMedian (300.0f)) };
}
} // namespace

LearnOutcome analyseLearn (const float (&db)[LearnCapture::capacity], Compressor::Style style)
{
    LearnOutcome outcome;

    const float peak = *std::max_element (db, db + size);
    Levels levels;
    if (peak < quietestPeakDb || ! levelStatistics (db, peak, levels))
        return outcome;

    const auto timing = onsetTiming (db, peak);
    const float attackFloor = minAttackMs[style];

    outcome.write = true;
    outcome.result = { limit (levels.p95 - 8.0f, -60.0f, 0.0f),
                       limit ((levels.p95 - levels.p50) / 5.0f + 2.0f, 2.0f, 6.0f),
                       limit (timing.attackMs, attackFloor, 25.0f),
                       limit (timing.releaseMs, 40.0f, 1200.0f) };
    return outcome;
}
