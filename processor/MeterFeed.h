#pragma once

#include "dsp/Scope.h"
#include "stages/DynEq.h"
#include "stages/LearnCapture.h"
#include "stages/LowLock.h"

#include <atomic>

// What the audio thread publishes for the message thread: the stages' meter values, Low Lock's
// history and the capture rings with their sample rate for the editor, and the learn pass for the
// processor's timer. Every value is an atomic of its own, so a reader copies while the audio thread
// writes, without a lock and without a data race; a copy may mix two blocks, which shows in one
// frame of a display at most. The processor owns it and hands readers a const reference.
struct MeterFeed
{
    // Positive dB, stored once per block: the compressor's gain reduction held and falling at
    // 60 dB per second, the largest reductions of the compressor, Low Lock and the limiter in the
    // block, and Low Lock's automatic make-up gain.
    std::atomic<float> compGrHold { 0.0f };
    std::atomic<float> compGrMax { 0.0f };
    std::atomic<float> lockCutMax { 0.0f };
    std::atomic<float> limGrMax { 0.0f };
    std::atomic<float> lockAutoGain { 0.0f };

    // The gain Level Match applies, in dB (positive: louder), stored once per block; 0 while it is
    // off, and held, as the trim is, while the plug-in is bypassed.
    std::atomic<float> levelMatchDb { 0.0f };

    LowLockHistory lockHistory;

    // Learn: the pass's LearnCapture::State, and the learnCount values of learnDb it holds so far.
    std::atomic<int> learnState { LearnCapture::idle };
    std::atomic<int> learnCount { 0 };
    LearnCapture::Levels learnDb {};

    qm::Scope capture;

    // The equaliser's bands: dynamic gain change, detector level and threshold.
    qm::DynEqMeters eq;

    // The one value that travels the other way: the band the editor auditions, -1 for none, which
    // the audio thread reads once per block.
    std::atomic<int> soloBand { -1 };
};
