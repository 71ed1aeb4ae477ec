#pragma once

#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The yardstick for clicks: what a change of setting leaves in the output above 1 kHz, where a
// bass tone at 41 Hz has nothing of its own. The unit tests and the console host measure with it
// alike.
namespace test::clicks
{
// The signal's rise from silence over its first 20 ms, so that its own start leaves nothing to
// settle.
inline double startRise (long long n, double sampleRate)
{
    const double x = std::min (1.0, (double) n / (0.02 * sampleRate));
    return 0.5 - 0.5 * std::cos (pi * x);
}

// The tone every move is made on: a 41.2 Hz sine (E1) at -12 dBFS, peaking at sample `peakAt`.
// How loud a move clicks depends on where in the tone's period it falls; a move is measured at
// a few phases of the tone (phasesPerMove, spread over half a period, where a click's size
// repeats) and the worst counts.
inline constexpr double toneHz = 41.2;
inline constexpr int phasesPerMove = 4;
inline const double toneAmplitude = std::pow (10.0, -12.0 / 20.0);

// The sample where the tone peaks for the phase'th of phasesPerMove measurements of a move at `at`.
inline long long peakFor (int phase, long long at, double sampleRate)
{
    return at - std::llround (phase * sampleRate / (2.0 * toneHz * phasesPerMove));
}

inline float tone (long long n, long long peakAt, double sampleRate)
{
    const double phase = 2.0 * pi * toneHz * (double) (n - peakAt) / sampleRate;
    return (float) (startRise (n, sampleRate) * toneAmplitude * std::cos (phase));
}

// For rows about harmonics, a line of notes whose harmonics rise and fall with each note, as a bass
// line's do: the tone's note plucked every 200 ms, each pluck ringing until the next, a pluck
// sounding for 100 ms at `midNoteAt`. A pluck
// is the tone's first seven partials at 1/k, the upper ones dying faster, peaking near the sine's
// level; it rises over 10 ms and fades over the next pluck's first 20 ms, both along a quintic
// smoothstep. Nothing in it reaches 1 kHz: the partials stop below 300 Hz and the edges are smooth.
inline float pluckedLine (long long n, long long midNoteAt, double sampleRate)
{
    constexpr double spacing = 0.2, rise = 0.01, fade = 0.02;
    constexpr int partials = 7;
    const auto edge = [] (double x) { return x >= 1.0 ? 1.0 : x * x * x * (10.0 - 15.0 * x + 6.0 * x * x); };
    const auto pluck = [] (double t)
    {
        double sum = 0.0;
        for (int k = 1; k <= partials; ++k)
            sum += std::exp (-t * (1.0 + 0.35 * (k - 1)) / 0.6) * std::sin (2.0 * pi * toneHz * k * t) / k;
        return sum;
    };

    const double u = (double) (n - midNoteAt) / sampleRate + 0.5 * spacing;
    const double sinceOnset = u - spacing * std::floor (u / spacing);
    double v = edge (sinceOnset / rise) * pluck (sinceOnset);
    if (sinceOnset < fade)
        v += (1.0 - edge (sinceOnset / fade)) * pluck (sinceOnset + spacing);
    return (float) (startRise (n, sampleRate) * 0.55 * toneAmplitude * v);
}

// A move passes when the output above 1 kHz around it stays at or under this...
inline constexpr double cleanDb = -80.0;
// ...or, where the settings make harmonics of their own, within this of the louder of the steady
// outputs before and after it.
inline constexpr double harmonicsMarginDb = 3.0;
// A gain automated in a ramp of small steps stays at or under this.
inline constexpr double rampDb = -90.0;

// When a move happens and where it is measured, in seconds. The first move of a row comes once
// the plug-in and the filter below have settled on the tone, each later one once the one before
// has settled and a steady stretch has followed; each on the first block boundary at or after its
// time, as a host applies automation between blocks.
inline constexpr double moveSeconds = 0.75;
inline constexpr double moveSpacingSeconds = 0.75;
inline constexpr double steadyBeforeFrom = 0.25; // the steady stretch before a move: from 0.25 s
inline constexpr double steadyBeforeTo = 0.05;   // to 0.05 s before it
inline constexpr double aroundFrom = 0.01;       // around the move: from 10 ms before it
inline constexpr double settledAfter = 0.45;     // to 0.45 s after it, where the steady stretch starts
inline constexpr double steadyLength = 0.2;
// What a recording holds after the move it measures.
inline constexpr double tailSeconds = settledAfter + steadyLength;

inline int samplesOf (double seconds, double sampleRate) { return (int) std::lround (seconds * sampleRate); }

// The first block boundary at or after `seconds`.
inline int blockBoundaryAt (double seconds, double sampleRate, int blockSize)
{
    const int samples = samplesOf (seconds, sampleRate);
    return (samples + blockSize - 1) / blockSize * blockSize;
}

// Where a row's move'th move takes effect: its first at `firstSeconds`, each later one
// moveSpacingSeconds after the one before.
inline int moveStart (size_t move, double firstSeconds, double sampleRate, int blockSize)
{
    int start = blockBoundaryAt (firstSeconds, sampleRate, blockSize);
    for (size_t m = 0; m < move; ++m)
        start = blockBoundaryAt (start / sampleRate + moveSpacingSeconds, sampleRate, blockSize);
    return start;
}

// The length of a recording whose last move is measured at sample `at`, in whole blocks.
inline int recordingLength (int at, double sampleRate, int blockSize)
{
    return blockBoundaryAt (at / sampleRate + tailSeconds, sampleRate, blockSize);
}

// The output automated from 0 to -12 dB over one second, a step at each block from moveSeconds on.
struct OutputRamp
{
    static constexpr double seconds = 1.0, toDb = -12.0;

    OutputRamp (double sampleRate, int blockSize)
        : block (blockSize), start (blockBoundaryAt (moveSeconds, sampleRate, blockSize)),
          steps (blockBoundaryAt (seconds, sampleRate, blockSize) / blockSize)
    {
    }

    int firstStep() const { return start; }
    int lastStep() const { return start + (steps - 1) * block; }
    bool stepsAt (int blockStart) const { return blockStart >= firstStep() && blockStart <= lastStep(); }
    // The output in dB from the step at `blockStart` on.
    float dbFrom (int blockStart) const { return (float) (toDb * ((blockStart - start) / block + 1) / steps); }

private:
    int block, start, steps;
};

// An eighth-order Butterworth high-pass at 1 kHz in double precision: four second-order sections
// (bilinear, warped to 1 kHz) with the Butterworth Q of each pole pair. A 41 Hz tone comes out more
// than 200 dB down, 2 kHz within 0.01 dB.
class HighPass1k
{
public:
    explicit HighPass1k (double sampleRate)
    {
        const double w = 2.0 * pi * 1000.0 / sampleRate;
        for (int k = 0; k < numSections; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos ((2.0 * k + 1.0) * pi / 16.0));
            const double alpha = std::sin (w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            auto& s = sections[k];
            s.b0 = (1.0 + std::cos (w)) / 2.0 / a0;
            s.b1 = -(1.0 + std::cos (w)) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * std::cos (w) / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }

    double process (double x)
    {
        for (auto& s : sections)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    static constexpr int numSections = 4;
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    };
    Section sections[numSections];
};

inline std::vector<double> aboveOneKilohertz (const std::vector<float>& signal, double sampleRate)
{
    HighPass1k filter (sampleRate);
    std::vector<double> out (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        out[i] = filter.process (signal[i]);
    return out;
}

// Peak in dBFS of samples [from, to), clamped to the signal; -300 for silence.
inline double peakDb (const std::vector<double>& signal, int from, int to)
{
    double peak = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[(size_t) i]));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -300.0;
}

// The peak above 1 kHz of `output` from `before` seconds ahead of the move at sample `moveAt` to
// `after` seconds behind it.
inline double peakAboveOneKilohertzDb (const std::vector<float>& output, double sampleRate, int moveAt,
                                       double before = 0.05, double after = 0.1)
{
    return peakDb (aboveOneKilohertz (output, sampleRate), moveAt - (int) (before * sampleRate), moveAt + (int) (after * sampleRate));
}

// The peak above 1 kHz around a change made before sample `at`: from `before` seconds earlier to
// `after` seconds later.
inline double peakAroundDb (const std::vector<double>& above, size_t at, double sampleRate, double before, double after)
{
    const int from = (int) std::max (0.0, (double) at - before * sampleRate);
    return peakDb (above, from, (int) (at + (size_t) (after * sampleRate)));
}

// What a move adds above 1 kHz: the peak around it, and the peaks of the output before and after
// it, all in dBFS.
struct Around
{
    double before, during, after;

    // Where the settings make harmonics of their own, the move stays within `marginDb` of the
    // louder steady output; where they make none, under `silentDb`.
    bool heardAsSmooth (double marginDb = 3.0, double silentDb = -80.0) const
    {
        return during <= std::max (std::max (before, after) + marginDb, silentDb);
    }
};

// The move at sample `at`: the output over `steady` samples before it, over the `move` samples
// from it, and over `steady` samples after those.
inline Around around (const std::vector<double>& y, int at, int move, int steady)
{
    return { peakDb (y, at - steady, at), peakDb (y, at, at + move), peakDb (y, at + move, at + move + steady) };
}

// The output above 1 kHz around one move (peaks in dBFS).
struct MoveReading
{
    double aroundDb;
    double beforeDb; // over the steady stretch before the move
    double afterDb;  // over the steady stretch once it has settled

    // The louder steady stretch plus the margin, or the clean level, whichever is higher: a move
    // between settings that make no harmonics must stay clean.
    double limitDb() const { return std::max (cleanDb, std::max (beforeDb, afterDb) + harmonicsMarginDb); }
    bool passes() const { return aroundDb <= limitDb(); }
    // Of two readings, the one nearer its limit or further over it.
    static MoveReading worse (const MoveReading& a, const MoveReading& b)
    {
        return a.aroundDb - a.limitDb() >= b.aroundDb - b.limitDb() ? a : b;
    }
};

// The worst of a move's readings at the tone's phases 0 to phases - 1, `read (phase)` giving each.
template <typename Read>
MoveReading worstOverPhases (int phases, Read&& read)
{
    auto worst = read (0);
    for (int phase = 1; phase < phases; ++phase)
        worst = MoveReading::worse (worst, read (phase));
    return worst;
}

// A move that makes its first change at sample `start` and its last at `end`: the same sample for
// a step, the first and last steps of a ramp. `hf` is the output through aboveOneKilohertz.
inline MoveReading readMove (const std::vector<double>& hf, int start, int end, double sampleRate)
{
    const auto at = [sampleRate] (int from, double seconds) { return from + samplesOf (seconds, sampleRate); };
    return { peakDb (hf, at (start, -aroundFrom), at (end, settledAfter)),
             peakDb (hf, at (start, -steadyBeforeFrom), at (start, -steadyBeforeTo)),
             peakDb (hf, at (end, settledAfter), at (end, settledAfter + steadyLength)) };
}
} // namespace test::clicks
