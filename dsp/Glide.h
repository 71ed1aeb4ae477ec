#pragma once

#include <algorithm>
#include <cmath>

namespace qm
{
// A setting on its way to a new value. Each change of target starts a cubic curve that leaves the
// value where it is, at the speed it already had, and arrives on the target at rest after a fixed
// number of steps (samples, or chunks for a setting that moves per chunk). Neither the value nor
// its speed ever jumps: a linear ramp would bend at its corners, and a bend is heard as a click.
// A target that changes again on the way bends the curve without a corner, so automation that
// steps once per block moves as one smooth line.
//
// What stands still stays exact: while the target does not change the value is the target itself,
// and a glide's last step lands on the target to the bit.
class Glide
{
public:
    // The number of steps a glide takes, at least one.
    void setLength (int steps) noexcept
    {
        length = std::max (steps, 1);
        inverseLength = 1.0 / length;
    }

    // Value and target at once, with no glide: after preparing, or when nothing is heard yet.
    void jumpTo (float value) noexcept
    {
        goal = now = value;
        done = 0;
        gliding = false;
    }

    // Per block or chunk: a target that differs from the last one starts a glide towards it.
    void glideTo (float target) noexcept
    {
        if (target == goal)
            return;
        if (! gliding)
            from = now, speed = 0.0;
        else
            restartAt (done * inverseLength);
        goal = target;
        distance = (double) goal - from;
        done = 0;
        gliding = true;
    }

    bool moving() const noexcept { return gliding; }
    float target() const noexcept { return goal; }
    float value() const noexcept { return now; }

    // One step on: the value at the next step.
    float next() noexcept
    {
        if (gliding && ++done >= length)
        {
            now = goal;
            gliding = false;
        }
        else if (gliding)
        {
            now = (float) at (done * inverseLength);
        }
        return now;
    }

    // The value `steps` steps on (at least one), for a setting read once per stretch of steps.
    float next (int steps) noexcept
    {
        if (gliding)
            done += steps - 1;
        return next();
    }

    // The values of the next n steps, as n calls of next() give them. Kept to that loop: computing the
    // steps straight off the curve vectorises, but it made the drive, which runs its glides beside
    // its filters, 1.5 us per block slower at rest.
    void run (float* out, int n) noexcept
    {
        if (! gliding)
        {
            std::fill (out, out + n, now);
            return;
        }
        for (int i = 0; i < n; ++i)
            out[i] = next();
    }

    // Steps to go before the glide arrives, 0 at rest.
    int remaining() const noexcept { return gliding ? length - done : 0; }

private:
    // The cubic from `from` (leaving at `speed` per step) to `goal` (arriving at rest), at the share
    // u of its length.
    double at (double u) const noexcept
    {
        const double u2 = u * u, u3 = u2 * u;
        return from + distance * (3.0 * u2 - 2.0 * u3) + speed * length * (u - 2.0 * u2 + u3);
    }

    // Where a glide that is cut short stands, and how fast it moves there, per step.
    void restartAt (double u) noexcept
    {
        const double position = at (u);
        speed = (distance * (6.0 * u - 6.0 * u * u) + speed * length * (1.0 - 4.0 * u + 3.0 * u * u)) * inverseLength;
        from = position;
    }

    int length = 1;
    double inverseLength = 1.0;
    float goal = 0.0f;
    float now = 0.0f;
    bool gliding = false;
    int done = 0;
    double from = 0.0;
    double distance = 0.0;
    double speed = 0.0;
};

// A frequency that glides on a logarithmic scale, so that an octave takes as long at 40 Hz as at
// 4 kHz. At rest it is its target exactly, as it was set.
class FrequencyGlide
{
public:
    void setLength (int steps) noexcept { logHz.setLength (steps); }

    void jumpTo (float hz) noexcept
    {
        goal = hz;
        logHz.jumpTo (std::log (hz));
    }

    void glideTo (float hz) noexcept
    {
        if (hz == goal)
            return;
        goal = hz;
        logHz.glideTo (std::log (hz));
    }

    bool moving() const noexcept { return logHz.moving(); }
    float target() const noexcept { return goal; }

    // The frequency at the next step, or `steps` steps on.
    float next (int steps = 1) noexcept
    {
        const float logValue = logHz.next (steps);
        return logHz.moving() ? std::exp (logValue) : goal;
    }

private:
    Glide logHz;
    float goal = 0.0f;
};

// A switch between two ways of processing, heard as a crossfade: the second way's share of the
// output glides between 0 and 1. While it is under way the stage runs both ways and mixes them;
// at rest it runs the one its share names. Switching back on the way turns the fade around where
// it stands.
class Crossfade
{
public:
    void setLength (int steps) noexcept { share.setLength (steps); }

    // Straight to one way (false: the first, true: the second), with no fade.
    void jumpTo (bool second) noexcept { share.jumpTo (second ? 1.0f : 0.0f); }

    // Per block: fades towards the way chosen.
    void fadeTo (bool second) noexcept { share.glideTo (second ? 1.0f : 0.0f); }

    bool active() const noexcept { return share.moving(); }
    // The way in use at rest, or the way the fade goes.
    bool second() const noexcept { return share.target() > 0.5f; }

    // The second way's share of each of the next n samples.
    void shares (float* out, int n) noexcept { share.run (out, n); }

    // first[i] becomes (1 - shares[i]) x first[i] + shares[i] x second[i]: at a share of 0 or 1
    // that is one way to the bit, so a fade that arrives within a stretch ends on the way it went to.
    static void mix (float* first, const float* second, const float* shares, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            first[i] = mixed (first[i], second[i], shares[i]);
    }

    // One sample of the mix, of any type that scales by a float (both channels of a pair at once).
    // A share of exactly 0 or 1 gives that way to the bit.
    template <typename Sample>
    static Sample mixed (Sample first, Sample second, float share) noexcept
    {
        return (1.0f - share) * first + share * second;
    }

private:
    Glide share;
};

// How long settings take to move, in seconds: gains and frequencies, and the crossfade of a switch
// between two ways of processing.
namespace glides
{
inline constexpr double gainSeconds = 0.02;
inline constexpr double frequencySeconds = 0.02;
inline constexpr double switchSeconds = 0.02;

// Samples from one filter design to the next while a frequency glides.
inline constexpr int designChunk = 16;

inline int steps (double seconds, double stepsPerSecond) noexcept
{
    return std::max (1, (int) std::lround (seconds * stepsPerSecond));
}

// How a stage takes the settings that each begin() hands it: gliding to them, as a host's changes
// must be heard, or as a step, for a caller that checks the stage's arithmetic block by block.
// The first begin() after preparing takes them as a step either way.
enum class Moves { step, glide };
} // namespace glides

// A filter design on its way to the next one over a chunk: every coefficient moves along a straight
// line, one step per sample, so that the filter changes as smoothly as the signal it passes, instead
// of once per chunk. A second-order section stays stable on the way: its stable pairs (a1, a2) form
// a triangle, which holds the line between any two of its points. Coefficients: any struct of b0,
// b1, b2, a1 and a2; the caller lands on the new design itself at the chunk's end, to the bit.
template <typename Coefficients>
Coefficients designSteps (const Coefficients& from, const Coefficients& to, int steps) noexcept
{
    const auto n = (float) steps;
    return { (to.b0 - from.b0) / n, (to.b1 - from.b1) / n, (to.b2 - from.b2) / n, (to.a1 - from.a1) / n,
             (to.a2 - from.a2) / n };
}

template <typename Coefficients>
void stepDesign (Coefficients& k, const Coefficients& step) noexcept
{
    k.b0 += step.b0;
    k.b1 += step.b1;
    k.b2 += step.b2;
    k.a1 += step.a1;
    k.a2 += step.a2;
}

// Where the chunks of a setting that moves per chunk start, kept from block to block so that a
// chunk is the same number of samples whatever the blocks are: a filter designed once per chunk
// while its frequency glides.
class ChunkClock
{
public:
    explicit ChunkClock (int samples = glides::designChunk) noexcept : length (std::max (samples, 1)) {}

    // The next chunk starts at the next sample: after preparing, and whenever nothing moves.
    void restart() noexcept { untilNext = 0; }

    // Walks n samples: while moving() holds, step() at the start of each chunk and
    // run (offset, count) up to the next start; then run over the rest in one piece.
    template <typename Moving, typename Step, typename Run>
    void walk (int n, Moving&& moving, Step&& step, Run&& run) noexcept
    {
        int done = 0;
        while (done < n && moving())
        {
            if (untilNext == 0)
            {
                step();
                untilNext = length;
            }
            const int count = std::min (untilNext, n - done);
            run (done, count);
            untilNext -= count;
            done += count;
        }
        if (! moving())
            restart();
        if (done < n)
            run (done, n - done);
    }

private:
    int length;
    int untilNext = 0;
};
} // namespace qm
