#include "stages/LevelMatch.h"

#include "dsp/FiniteState.h"
#include "dsp/KWeighting.h"
#include "dsp/vector/Cascade.h"
#include "dsp/vector/Lanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double segmentSeconds = 0.1;
// BS.1770's loudness of a mean square z is -0.691 + 10 log10 z.
constexpr double loudnessOffset = -0.691;
constexpr double absoluteGateLufs = -70.0;
constexpr double relativeGateLu = -10.0;
// Before this many blocks are kept their loudness says too little to follow.
constexpr int fewestKept = 4;
// The trim's target moves by at most this per segment (5 dB a second), and the trim glides to
// each new target over half a second: a slow ride of the level, never a movement with the notes.
constexpr float largestStepDb = 0.5f;
constexpr double trimGlideSeconds = 0.5;

double meanSquareAt (double lufs) { return std::pow (10.0, (lufs - loudnessOffset) / 10.0); }
float gainAt (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

void LevelMatch::prepare (double sampleRate)
{
    segmentLength = std::max (1, (int) std::lround (segmentSeconds * sampleRate));
    onOff.setLength (qm::glides::steps (qm::glides::switchSeconds, sampleRate));
    trim.setLength (qm::glides::steps (trimGlideSeconds, sampleRate));

    qm::Biquad shelf, highPass;
    qm::kWeighting::sections (shelf, highPass, sampleRate);
    for (int lane = 0; lane < 4; ++lane)
    {
        weighting[0][lane].copyCoefficients (shelf);
        weighting[1][lane].copyCoefficients (highPass);
    }
    reset();
}

void LevelMatch::reset()
{
    started = false;
    onOff.jumpTo (false);
    restart();
}

// No trim, and nothing measured yet.
void LevelMatch::restart() noexcept
{
    for (auto& section : weighting)
        for (auto& lane : section)
            lane.clear();
    trim.jumpTo (1.0f);
    goalDb = 0.0f;
    lastGain = 1.0f;
    trimmed = 0;
    segment = {};
    segmentDone = 0;
    recentCount = 0;
    keptCount = keptNext = 0;
    changedSinceCheck = true;
}

bool LevelMatch::finite() const noexcept
{
    if (changedSinceCheck)
    {
        double sums = segment.in + segment.out;
        for (const auto& k : kept)
            sums += k.in + k.out;
        finiteWhenChecked = qm::finite::all (weighting, trim.value(), lastGain, sums);
        changedSinceCheck = false;
    }
    return finiteWhenChecked;
}

// The first block after preparing starts where the setting is; later, a switch from rest starts
// measuring anew, and any switch crossfades.
void LevelMatch::begin (const Controls& controls)
{
    if (! started)
    {
        started = true;
        onOff.jumpTo (controls.on);
        return;
    }
    if (controls.on && ! active())
        restart();
    onOff.fadeTo (controls.on);
}

float LevelMatch::trimDb() const noexcept { return lastGain == 1.0f ? 0.0f : 20.0f * std::log10 (lastGain); }

float LevelMatch::inputLoudness() const noexcept
{
    const double in = gatedMean ([] (const Block& b) { return b.in; });
    return in > 0.0 ? (float) (loudnessOffset + 10.0 * std::log10 (in)) : -std::numeric_limits<float>::infinity();
}

void LevelMatch::listenToInput (const float* left, const float* right, int numSamples) noexcept
{
    if (! active())
        return;
    std::copy_n (left, numSamples, inputLeft);
    std::copy_n (right, numSamples, inputRight);
}

void LevelMatch::process (float* left, float* right, int numSamples) noexcept
{
    if (! active() || numSamples <= 0)
        return;
    // The trim's curve and the gains pay for 256-bit vectors.
    vec::wide ([&]
    {
        trim.run (gains, numSamples);
        if (onOff.active())
        {
            float shares[chunks::length];
            onOff.shares (shares, numSamples);
            for (int i = 0; i < numSamples; ++i)
                gains[i] = 1.0f + shares[i] * (gains[i] - 1.0f);
        }
        for (float* x : { left, right })
            for (int i = 0; i < numSamples; ++i)
                x[i] *= gains[i];
    });
    lastGain = gains[numSamples - 1];
    trimmed = numSamples;
    changedSinceCheck = true;
}

// The stretch that process trimmed, even the one in which a fade to off came to rest.
void LevelMatch::listenToOutput (const float* left, const float* right, int numSamples) noexcept
{
    if (trimmed != numSamples)
        return;
    trimmed = 0;
    changedSinceCheck = true;
    float inverse[chunks::length];
    for (int i = 0; i < numSamples; ++i)
        inverse[i] = 1.0f / gains[i];

    // Both sections of all four weightings overlap in the lanes of one vector.
    vec::Cascade<4>::run (
        2, numSamples, [this] (int section, int lane) -> qm::Biquad& { return weighting[section][lane]; },
        [&] (int t, float* frame)
        {
            frame[0] = inputLeft[t];
            frame[1] = inputRight[t];
            frame[2] = left[t] * inverse[t];
            frame[3] = right[t] * inverse[t];
        },
        [this] (int t, const float* frame)
        {
            inputPower[t] = 0.5f * (frame[0] * frame[0] + frame[1] * frame[1]);
            outputPower[t] = 0.5f * (frame[2] * frame[2] + frame[3] * frame[3]);
        });
    measure (numSamples);
}

void LevelMatch::measure (int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        const int count = std::min (numSamples - i, segmentLength - segmentDone);
        double in = 0.0, out = 0.0;
        for (int k = i; k < i + count; ++k)
        {
            in += inputPower[k];
            out += outputPower[k];
        }
        segment.in += in;
        segment.out += out;
        segmentDone += count;
        i += count;
        if (segmentDone == segmentLength)
            closeSegment();
    }
}

void LevelMatch::closeSegment() noexcept
{
    std::copy_backward (recent.begin(), recent.end() - 1, recent.end());
    recent[0] = segment;
    recentCount = std::min (recentCount + 1, segmentsPerBlock);
    segment = {};
    segmentDone = 0;
    if (recentCount < segmentsPerBlock)
        return;

    Block block;
    for (const auto& r : recent)
    {
        block.in += r.in;
        block.out += r.out;
    }
    const double samples = (double) segmentsPerBlock * segmentLength;
    block.in /= samples;
    block.out /= samples;
    if (block.in <= meanSquareAt (absoluteGateLufs))
        return;

    kept[(size_t) keptNext] = block;
    keptNext = (keptNext + 1) % keptBlocks;
    keptCount = std::min (keptCount + 1, keptBlocks);
    retarget();
}

// BS.1770's integrated loudness over the blocks kept, as a mean square: the mean of the blocks
// above the absolute gate and 10 LU under the mean of those.
template <typename Side>
double LevelMatch::gatedMean (Side side) const noexcept
{
    const double absolute = meanSquareAt (absoluteGateLufs);
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k < keptCount; ++k)
        if (const double z = side (kept[(size_t) k]); z > absolute)
            sum += z, ++count;
    if (count == 0)
        return 0.0;

    const double relative = sum / count * std::pow (10.0, relativeGateLu / 10.0);
    double gatedSum = 0.0;
    int gatedCount = 0;
    for (int k = 0; k < keptCount; ++k)
        if (const double z = side (kept[(size_t) k]); z > absolute && z > relative)
            gatedSum += z, ++gatedCount;
    return gatedSum / gatedCount;
}

void LevelMatch::retarget() noexcept
{
    const double in = gatedMean ([] (const Block& b) { return b.in; });
    const double out = gatedMean ([] (const Block& b) { return b.out; });
    if (keptCount < fewestKept || out <= 0.0)
        return;

    const auto ratioDb = (float) (10.0 * std::log10 (in / out));
    const float reachable = std::clamp (ratioDb, -rangeDb, rangeDb);
    goalDb = std::clamp (reachable, goalDb - largestStepDb, goalDb + largestStepDb);
    trim.glideTo (gainAt (goalDb));
}
