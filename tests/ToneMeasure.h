#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace test
{
inline constexpr double pi = 3.14159265358979323846;
// The sample rate the tests run at unless they say otherwise.
inline constexpr double rate = 48000.0;

inline float dbToAmplitude (double db) { return (float) std::pow (10.0, db / 20.0); }

// Amplitude of one frequency in a signal, by correlation with a sine and cosine over the whole
// signal (use a length of whole periods for an exact reading).
inline double amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * pi * frequency / sampleRate;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        re += signal[i] * std::cos (w * (double) i);
        im += signal[i] * std::sin (w * (double) i);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) signal.size();
}

inline double rms (const std::vector<float>& signal)
{
    double sum = 0.0;
    for (float v : signal)
        sum += (double) v * v;
    return signal.empty() ? 0.0 : std::sqrt (sum / (double) signal.size());
}

inline std::vector<float> sine (double frequency, double sampleRate, float amplitude, int length)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequency * i / sampleRate);
    return out;
}

// Uniform white noise, reproducible from its seed.
inline std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& v : out)
        v = uniform (random);
    return out;
}

inline std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> out (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] - b[i];
    return out;
}
} // namespace test
