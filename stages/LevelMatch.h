#pragma once

#include "dsp/Biquad.h"
#include "dsp/Glide.h"
#include "dsp/vector/Chunks.h"

#include <array>

// Level Match: a slow trim that keeps what leaves the plug-in as loud as what comes into it, so
// that bypass, A/B and presets compare the processing and not its level (louder sounds better).
//
// Loudness is measured as ITU-R BS.1770 measures it: K-weighted mean squares (one channel's worth:
// the mean of both channels, so that a mono track, which the chain runs doubled, reads as the
// standard reads it) over blocks of 400 ms that start every 100 ms. A block counts only when what
// came in over it was louder than -70 LUFS, so silence moves nothing. Over the last few seconds of
// blocks that count, each side's loudness is the standard's integrated loudness: the mean of its
// blocks that reach 10 LU under their own average, so that the gaps between notes and the tails of
// notes move nothing either. The trim is the difference, reached slowly and smoothly, and limited
// to +-18 dB.
//
// It measures only while it is on: switched on from rest, it starts again from no trim and slides
// to the input's loudness within about three seconds. Switching on and off crossfades between the
// trimmed and the untouched signal; off and at rest it does nothing at all.
class LevelMatch
{
public:
    struct Controls
    {
        bool on = false;
    };

    static constexpr float rangeDb = 18.0f;

    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    void begin (const Controls& controls);

    // False while off and at rest: the three passes below then return at once.
    bool active() const noexcept { return onOff.active() || onOff.second(); }

    // The chain calls these over each stretch of at most chunks::length samples, in this order:
    // what comes into the plug-in, before the first stage;
    void listenToInput (const float* left, const float* right, int numSamples) noexcept;
    // the trim, in place;
    void process (float* left, float* right, int numSamples) noexcept;
    // and what leaves the plug-in, measured as if untrimmed: each sample divided by the gain
    // process gave it, so that what is measured does not depend on the trim that it sets.
    void listenToOutput (const float* left, const float* right, int numSamples) noexcept;

    // The gain on the last sample processed: linear (exactly 1 while inactive), and in dB (exactly 0
    // at unity, without a logarithm per block while off).
    float gain() const noexcept { return lastGain; }
    float trimDb() const noexcept;

    // What the trim is heading for, in dB: the input's loudness over the blocks kept less that of
    // the untrimmed output, as limited in range and in speed.
    float targetDb() const noexcept { return goalDb; }

    // The input's loudness over the blocks kept, LUFS (one channel's worth); -inf before any.
    float inputLoudness() const noexcept;

private:
    // The mean squares of one 400 ms block at the input and the (untrimmed) output.
    struct Block
    {
        double in = 0.0, out = 0.0;
    };

    static constexpr int segmentsPerBlock = 4;
    static constexpr int keptBlocks = 24;

    void restart() noexcept;
    void measure (int numSamples) noexcept;
    void closeSegment() noexcept;
    template <typename Side>
    double gatedMean (Side side) const noexcept;
    void retarget() noexcept;

    int segmentLength = 4800;
    bool started = false;

    qm::Crossfade onOff;
    qm::Glide trim; // linear
    float goalDb = 0.0f;
    float lastGain = 1.0f;

    // [section][lane]: the weighting of the input's left and right, then of the output's.
    qm::Biquad weighting[2][4];

    // The stretch under way: the input as it came, the gains given, the weighted squares.
    float inputLeft[chunks::length] {}, inputRight[chunks::length] {};
    float gains[chunks::length] {};
    int trimmed = 0; // samples of the stretch that process gave gains, 0 once measured
    float inputPower[chunks::length] {}, outputPower[chunks::length] {};

    // Whether the state was finite when finite() last looked, and whether any pass has run on it
    // since: off and at rest none does, and the answer stands without going over the blocks kept.
    mutable bool finiteWhenChecked = true;
    mutable bool changedSinceCheck = true;

    // The 100 ms segment under way, and the sums of the last four, newest first.
    Block segment;
    int segmentDone = 0;
    std::array<Block, segmentsPerBlock> recent {};
    int recentCount = 0;
    std::array<Block, keptBlocks> kept {};
    int keptCount = 0, keptNext = 0;
};
