#pragma once

#include "dsp/Biquad.h"
#include "dsp/Glide.h"
#include "dsp/vector/Cascade.h"

// Fourth-order Butterworth high-pass at the `sub` frequency: two sections for each channel. A new
// frequency is reached by a glide on a log scale, with the sections redesigned every few samples
// on the way.
class SubFilter
{
public:
    void prepare (double sampleRate);
    void reset();

    // False once a non-finite value has entered the stage's state.
    bool finite() const noexcept;

    // Per block: the frequency to glide to. The first call after prepare or reset sets it at once.
    void setFrequency (float hz);

    // While the frequency glides, the coefficients change on the way through a block, so the
    // sections can run in this stage's own pass only.
    bool moving() const noexcept { return frequency.moving(); }

    // Both channels in place.
    void process (float* left, float* right, int numSamples) noexcept;

    // For a pass that runs them along with sections of its own, while the frequency stands still.
    vec::ChannelSections asChannelSections() noexcept { return { sections, 2 }; }

private:
    // How many samples each design serves while the frequency glides. The designs' steps leave a
    // zipper above 1 kHz: a move across the whole range on a 41 Hz tone at -12 dBFS leaves it near
    // -82 dBFS at 44.1 kHz with a design every 16 samples, near -91 dBFS with one every 8.
    static constexpr int samplesPerDesign = 8;

    void design (float hz) noexcept;
    void run (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    bool startAtSetting = true;
    qm::FrequencyGlide frequency;
    int designLeft = 0; // samples that the present design still serves while the frequency glides
    qm::Biquad sections[2][2]; // [section][channel]
};
