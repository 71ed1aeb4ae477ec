#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// Audio side of learn: a 1 ms-attack / 30 ms-release envelope of the full-band peak of the
// compressor's input, whose peak over each millisecond goes into the learn buffer while a
// listening pass runs.
class LearnCapture
{
public:
    static constexpr int capacity = 5000;
    enum State { idle = 0, listening = 1, ready = 2 };

    // One pass's values, one per millisecond in dB. Each is an atomic of its own, stored relaxed: the
    // state and count stores that follow them hand them to the reader.
    using Levels = std::array<std::atomic<float>, capacity>;

    LearnCapture (std::atomic<int>& stateOut, std::atomic<int>& countOut, Levels& dbOut)
        : state (stateOut), count (countOut), db (dbOut) {}

    void prepare (double sampleRate);

    // Per block: starts a pass when learn is requested and none is running.
    void begin (bool learnRequested) noexcept;

    bool isCapturing() const noexcept { return capturing; }

    // A stretch of both channels, while a pass listens.
    void listen (const float* left, const float* right, int length) noexcept
    {
        if (! capturing)
            return;
        // Starting from 0 keeps a NaN in the left channel out.
        for (int i = 0; i < length; ++i)
            push (std::max (std::max (0.0f, std::abs (left[i])), std::abs (right[i])));
    }

private:
    static constexpr float maxEnvelope = 1.0e30f;

    void push (float full) noexcept
    {
        const float k = full > envelope ? attack : release;
        envelope = k * envelope + (1.0f - k) * full;

        // A non-finite input would otherwise stick in the envelope and spoil every later pass.
        if (! (envelope <= maxEnvelope))
            envelope = 0.0f;

        windowPeak = std::max (windowPeak, envelope);
        if (++windowSamples >= windowLength)
            closeWindow();
    }

    std::atomic<int>& state;
    std::atomic<int>& count;
    Levels& db;

    float attack = 0.0f;
    float release = 0.0f;
    int windowLength = 48;

    float envelope = 0.0f;
    float windowPeak = 0.0f;
    int windowSamples = 0;
    bool capturing = false;
    bool idleAtLastBlock = true;

    void closeWindow() noexcept;
};
