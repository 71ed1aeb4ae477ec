#pragma once

struct HarmonicControls
{
    bool bypassed = false;
    float harmPercent = 100.0f;
    float zonePercent[4] {};
    float splitHz[3] { 250.0f, 700.0f, 2000.0f };
};

// Adds harmonics, band-limited to up to four zones, generated from the fundamentals below each zone.
class HarmonicZones
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (const HarmonicControls& controls);

    bool active() const noexcept { return false; }

    // Returns x plus the zones' harmonics and adds those harmonics to harmonicSum.
    float process (int channel, float x, float& harmonicSum) noexcept { (void) channel; (void) harmonicSum; return x; }

private:
    double sampleRate = 48000.0;
};
