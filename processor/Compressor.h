#pragma once

struct CompressorControls
{
    bool on = true;
    int style = 1; // 0 Clean, 1 Vox, 2 Opto, 3 FET
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float attackMs = 25.0f;
    float releaseMs = 150.0f;
    float mixPercent = 100.0f;
    float sideChainHz = 100.0f;
};

// Side-chain levels of one frame: the full-band peak (for learn) and the high-passed detector input.
struct SideChain
{
    float full;
    float det;
};

// One gain for both channels, in four styles, with make-up and dry/wet mix.
class Compressor
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const CompressorControls& controls, int numChannels);

    // Side-chain high-pass of one frame (numChannels of begin).
    SideChain sideChain (const float* frame) noexcept { (void) frame; return { 0.0f, 0.0f }; }

    // Gain computer and ballistics; returns the factor that every channel is multiplied by.
    float gain (float det) noexcept { (void) det; return 1.0f; }

    float grMaxDb() const noexcept { return 0.0f; }

private:
    double sampleRate = 48000.0;
    int numChannels = 2;
};
