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
        chunkDesigns[length] = nullptr;
        ++length;
    }

    int size() const noexcept { return length; }

    // Filters both channels in place through all sections, or through sections [from, to).
    void run (float* left, float* right, int n) noexcept { run (0, length, left, right, n); }
    void run (int from, int to, float* left, float* right, int n) noexcept;

    // A section whose coefficients move from chunk to chunk of a stretch: in runChunked, both of its
    // channels take designs[c] over chunk c, with the states carried on, exactly as running chunk
    // after chunk would; the section's own coefficients are neither used there nor changed. The
    // designs are read during the runs, until the chain is cleared.
    static constexpr int maxChunks = 32;
    void moveByChunks (int section, const Biquad* designs) noexcept { chunkDesigns[section] = designs; }
    void runChunked (float* left, float* right, int n, int chunkLength) noexcept
    {
        runChunked (0, length, left, right, n, chunkLength);
    }
    void runChunked (int from, int to, float* left, float* right, int n, int chunkLength) noexcept;

private:
    // Where the sections of a run take new coefficients: at the step on which a moving section
    // starts a chunk's first sample, it takes that chunk's design.
    struct Switches
    {
        int count = 0; // chunks; none for a run that switches nothing
        int chunkLength = 0;
    };

    struct Switcher;
    void runGroups (int from, int to, float* left, float* right, int n, const Switches& switches) noexcept;
    void runGroup (int first, int count, float* left, float* right, int n, const Switches& switches) noexcept;

    Biquad* sections[2][capacity] {};
    const Biquad* chunkDesigns[capacity] {}; // of the moving sections, nullptr for the others
    int length = 0;
};
} // namespace qm
