#pragma once

struct DriveControls
{
    bool bypassed = false;
    float drivePercent = 0.0f;
    float lowHz = 30.0f;
    float highHz = 20000.0f;
};

// Saturates a band of the signal through an analogue-style network and blends it in.
class Drive
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const DriveControls& controls);

    bool active() const noexcept { return false; }

    float process (int channel, float x) noexcept { (void) channel; return x; }

private:
    double sampleRate = 48000.0;
};
