#include "stages/LearnCapture.h"

#include "dsp/OnePole.h"

#include <cmath>

namespace
{
constexpr double learnAttackSeconds = 0.001, learnReleaseSeconds = 0.03; // of the envelope
constexpr double learnWindowSeconds = 0.001; // the span of each value in the learn buffer
} // namespace

void LearnCapture::prepare (double sampleRate)
{
    attack = (float) qm::onePole (learnAttackSeconds, sampleRate);
    release = (float) qm::onePole (learnReleaseSeconds, sampleRate);
    windowLength = std::max (1, (int) (learnWindowSeconds * sampleRate));
}

void LearnCapture::begin (bool learnRequested) noexcept
{
    // The request was read before the state. When the timer has just finished a pass it stores
    // "Learn" into the parameter before it stores idle, so a request read in the same block may
    // be the stale "Listening" of the pass that just ended. Requiring idle at the previous block
    // as well means the request was read after the timer's reset and is a genuine new one.
    const bool idleNow = state.load() == idle;
    if (learnRequested && idleNow && idleAtLastBlock)
    {
        count.store (0);
        windowPeak = 0.0f;
        windowSamples = 0;
        state.store (listening);
    }

    idleAtLastBlock = idleNow;
    capturing = state.load() == listening;
}

void LearnCapture::closeWindow() noexcept
{
    windowSamples = 0;
    const int n = count.load();
    if (n >= capacity)
    {
        capturing = false;
        state.store (ready);
        return;
    }

    db[(size_t) n].store (windowPeak > 0.0f ? std::max (20.0f * std::log10 (windowPeak), -120.0f) : -120.0f,
                          std::memory_order_relaxed);
    windowPeak = 0.0f;
    count.store (n + 1);
}
