#pragma once

#include "dsp/Biquad.h"

namespace qm
{
// The sections one block runs through, in order, for channel 0 and channel 1. Up to eight
// consecutive sections of both channels run over a whole stretch together, in a skewed cascade
// (each section one sample behind the one before), so that their recurrences overlap; the result is
// exactly that of running every sample through each section in turn. A run may also take a part of
// the chain, [from, to), so that the caller can work on the signal between two parts.
class SectionChain
{
public:
    static constexpr int capacity = 64;
    // Up to this many sections run together, and a chunk of runChunked is at least this long.
    static constexpr int groupSize = 8;

    void clear() noexcept { length = 0; }
    bool empty() const noexcept { return length == 0; }

    void add (Biquad& channel0, Biquad& channel1) noexcept
    {
        sections[0][length] = &channel0;
        sections[1][length] = &channel1;
        ++length;
    }

    int size() const noexcept { return length; }

    // Filters both channels in place through all sections, or through sections [from, to).
    void run (float* left, float* right, int n) noexcept { run (0, length, left, right, n); }
    void run (int from, int to, float* left, float* right, int n) noexcept;

    // Sections whose coefficients move from chunk to chunk of a stretch. recordChunk keeps the
    // coefficients that sections [from, to) have now as those of one chunk (the same range for
    // every chunk of the stretch); runChunked then filters the stretch through all the sections,
    // the recorded ones taking every chunk's own coefficients, with the states carried on: exactly
    // as running chunk after chunk would. The sections keep the last chunk's coefficients.
    static constexpr int maxChunks = 32;
    void recordChunk (int chunk, int from, int to) noexcept;
    void runChunked (float* left, float* right, int n, int chunkLength) noexcept
    {
        runChunked (0, length, left, right, n, chunkLength);
    }
    void runChunked (int from, int to, float* left, float* right, int n, int chunkLength) noexcept;

private:
    // The coefficients of every section in lane order: values[k][2 s + c] is coefficient k (b0, b1,
    // b2, a1, a2) of section s of channel c, as the cascade loads them.
    struct LaneCoefficients
    {
        float values[5][2 * capacity];
    };

    // Where the sections of a run take new coefficients: at the step on which a section starts
    // a chunk's first sample, it takes that chunk's recorded coefficients.
    struct Switches
    {
        const LaneCoefficients* chunks = nullptr;
        int count = 0; // chunks
        int chunkLength = 0;
        int from = 0, to = 0; // the sections that switch
    };

    struct Switcher;
    void runGroups (int from, int to, float* left, float* right, int n, const Switches& switches) noexcept;
    void runGroup (int first, int count, float* left, float* right, int n, const Switches& switches) noexcept;

    Biquad* sections[2][capacity] {};
    int length = 0;
    LaneCoefficients recorded[maxChunks] {};
    int recordedFrom = 0, recordedTo = 0;
};
} // namespace qm
