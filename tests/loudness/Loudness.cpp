/*
 * Measures loudness by copying a sample range of a buffer into a fresh libebur128 state and asking
 * it for one figure. Both measurements build their own meter through the same helper, so no gating
 * or filter history carries from one call to the next.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace loudness
{
namespace
{
struct Destroy
{
    // The library takes the address of the pointer so it can null it; here that is only the local
    // copy, and unique_ptr drops its own.
    void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
};
using Meter = std::unique_ptr<ebur128_state, Destroy>;

// Needs from <= to, with both inside the buffer, because the difference is cast to an unsigned
// size.
Meter meterOver (const juce::AudioBuffer<float>& audio, int from, int to, double sampleRate, int mode)
{
    const int channels = audio.getNumChannels();
    Meter meter (ebur128_init ((unsigned) channels, (unsigned long) sampleRate, mode));
    if (meter == nullptr)
        throw std::runtime_error ("libebur128 refused its settings");
    // The library reads interleaved frames: in stereo, channel 1 of sample from + 2 lands at index
    // 5.
    std::vector<float> frames ((size_t) (to - from) * (size_t) channels);
    for (int i = from; i < to; ++i)
        for (int c = 0; c < channels; ++c)
            frames[(size_t) (i - from) * (size_t) channels + (size_t) c] = audio.getSample (c, i);
    ebur128_add_frames_float (meter.get(), frames.data(), (size_t) (to - from));
    return meter;
}
} // namespace

double integrated (const juce::AudioBuffer<float>& audio, int from, int to, double sampleRate)
{
    const auto meter = meterOver (audio, from, to, sampleRate, EBUR128_MODE_I);
    double lufs = 0.0;
    ebur128_loudness_global (meter.get(), &lufs);
    return lufs;
}

double shortTerm (const juce::AudioBuffer<float>& audio, int end, double sampleRate)
{
    // At 48 kHz an end of 384000 starts at 240000; an end below 144000 starts at 0 and feeds less
    // than 3 s.
    const auto meter = meterOver (audio, std::max (0, end - (int) (3.0 * sampleRate)), end, sampleRate, EBUR128_MODE_S);
    double lufs = 0.0;
    ebur128_loudness_shortterm (meter.get(), &lufs);
    return lufs;
}

juce::AudioBuffer<float> firstChannel (const juce::AudioBuffer<float>& audio)
{
    // No samples are copied, so `audio` must outlive the result; the cast is there because the
    // referring constructor takes non-const channel pointers.
    return { const_cast<float* const*> (audio.getArrayOfReadPointers()), 1, audio.getNumSamples() };
}
} // namespace loudness
