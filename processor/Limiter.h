#pragma once

struct LimiterControls
{
    bool on = true;
    float ceilingDb = -1.0f;
    float outputDb = 0.0f;
};

// Output gain and an instant-attack peak ceiling on the final output.
class Limiter
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const LimiterControls& controls);

    float outputGain() const noexcept { return outGain; }

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    float grMaxDb() const noexcept { return 0.0f; }

private:
    double sampleRate = 48000.0;
    float outGain = 1.0f;
};
