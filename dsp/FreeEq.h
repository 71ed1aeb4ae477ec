#pragma once

#include "dsp/Biquad.h"

#include <juce_core/juce_core.h>

#include <iterator>

namespace qm::FreeEq
{
enum BandType
{
    bell = 0,
    lowShelf,
    highShelf,
    highPass,
    lowPass,
    air,
    numBandTypes
};

// What each type is called, in the order above: the type parameter's choices and the editor's words.
inline constexpr const char* bandTypeNames[] = { "Bell", "Low Shelf", "High Shelf", "High Pass", "Low Pass", "Air" };
static_assert (std::size (bandTypeNames) == numBandTypes, "one name per band type");
inline juce::StringArray bandTypeChoices() { return { bandTypeNames, numBandTypes }; }

inline constexpr int maxSections = 4;

// Q of a single second-order Butterworth section (1 / sqrt 2 to four places), as the band
// limits, crossovers and detectors of the chain use it.
inline constexpr double butterworthQ = 0.7071;

// The grid on which the band's `q` parameter stores its value (a Q, or a slope selector), and the
// parameter's range. No filter of a band is designed with a Q above the range.
inline constexpr float qStep = 0.01f;
inline constexpr float lowestQ = 0.3f;
inline constexpr float highestQ = 30.0f;

// The highest frequency any filter of the plug-in is designed at, as a share of the sample rate:
// above it the bilinear transform squeezes a filter's shape towards Nyquist.
inline constexpr double highestShareOfRate = 0.45;
inline double highestDesignHz (double sampleRate) noexcept { return highestShareOfRate * sampleRate; }

// Identifier of one band field: prefix + (band + 1) + field, e.g. pid (0, "f", "fq") is "fq1f".
juce::String pid (int band, const juce::String& field, const juce::String& prefix);

// Designs one band into one to four sections and returns how many. Writes only coefficients:
// section states are the caller's business. Serves the audio thread and the graph alike.
int design (Biquad* out, int type, double sampleRate, double freq, double qOrSlope, double gainDb);

// Whether design() reads qOrSlope for a type: a Bell as its Q, High and Low Pass as their slope.
// The shelves, whose slope is 1, and Air come out the same at every q.
constexpr bool usesQ (int type) noexcept { return type != lowShelf && type != highShelf && type != air; }

// A Bell split into what its gain does not change (the angle at fc, already clamped, and the
// bandwidth) and the gain-dependent rest, so that a band whose gain moves redesigns only the rest.
// design() builds its Bells through these two, so both paths give the same coefficients.
struct BellShape
{
    double cosine, alpha;
};
BellShape bellShape (double sampleRate, double fc, double q);
void designBell (Biquad& out, BellShape shape, double gainDb);
// Bells of one shape at `count` gains at once, out[k] at gainsDb[k], side by side in vector lanes: a
// band whose gain moves chunk by chunk designs a stretch of chunks in one go. The same design as
// designBell's but for the exponential, the vector layer's, which agrees with the library's to a
// few units in the last place of a double: the float coefficients come out as designBell's, or
// one float step from them.
void designBells (Biquad* out, BellShape shape, const double* gainsDb, int count);

// Coefficients of one section in double precision, a0 normalised to 1.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// Cookbook sections with a given Q, in double precision. No frequency clamping: callers clamp
// where their own rules say so.
Coefficients lowPassDesign (double sampleRate, double freq, double q);
Coefficients highPassDesign (double sampleRate, double freq, double q);
Coefficients lowShelfDesign (double sampleRate, double freq, double gainDb, double q);
Coefficients highShelfDesign (double sampleRate, double freq, double gainDb, double q);

// The same as single-precision sections.
void lowPassSection (Biquad& out, double sampleRate, double freq, double q);
void highPassSection (Biquad& out, double sampleRate, double freq, double q);
// Band-pass with 0 dB peak gain.
void bandPassSection (Biquad& out, double sampleRate, double freq, double q);

// The number of Butterworth sections (1..4) that a High/Low Pass band uses for its q value: the
// value as set on the parameter's grid, rounded to the nearest integer, ties to even, limited to 1..4.
int slopeSections (double qOrSlope);
} // namespace qm::FreeEq
