#pragma once

#include <atomic>

// Audio side of learn: a 1 ms-attack / 30 ms-release envelope of the compressor input, whose
// peak over each millisecond goes into the learn buffer while a listening pass runs.
class LearnCapture
{
public:
    static constexpr int capacity = 5000;
    enum State { idle = 0, listening = 1, ready = 2 };

    LearnCapture (std::atomic<int>& state, std::atomic<int>& count, float* db)
        : state (state), count (count), db (db) {}

    void prepare (double sampleRate);

    // Per block: starts a pass when learn is requested and none is running.
    void begin (bool learnRequested) noexcept;

    // Per sample, with the full-band side-chain peak.
    void push (float full) noexcept { (void) full; }

private:
    std::atomic<int>& state;
    std::atomic<int>& count;
    float* db;
};
