#include "dsp/FreeEq.h"
#include "dsp/vector/Exponential.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qm::FreeEq
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Butterworth section Qs for 2n-th order cascades, lowest Q first.
constexpr double cascadeQ[4][4] = {
    { butterworthQ },
    { 0.5412, 1.3066 },
    { 0.5176, butterworthQ, 1.9319 },
    { 0.5098, 0.6013, 0.9, 2.5629 },
};

void store (Biquad& out, const Coefficients& k)
{
    out.b0 = (float) k.b0;
    out.b1 = (float) k.b1;
    out.b2 = (float) k.b2;
    out.a1 = (float) k.a1;
    out.a2 = (float) k.a2;
}

void store (Biquad& out, double b0, double b1, double b2, double a1, double a2)
{
    store (out, { b0, b1, b2, a1, a2 });
}

struct Angle
{
    double c, s;
};

Angle angle (double sampleRate, double freq)
{
    const double w = 2.0 * pi * freq / sampleRate;
    return { std::cos (w), std::sin (w) };
}

Coefficients passSection (Angle w, double q, bool high)
{
    const double alpha = w.s / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double edge = high ? 1.0 + w.c : 1.0 - w.c;
    const double b0 = edge / (2.0 * a0);
    return { b0, high ? -edge / a0 : edge / a0, b0, -2.0 * w.c / a0, (1.0 - alpha) / a0 };
}

// alpha sets the shelf's slope: sin w sqrt 2 / 2 for a slope of 1, sin w / (2 Q) for a given Q.
Coefficients shelfSection (Angle w, double gainDb, double alpha, bool high)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt (A) * alpha;
    const double c = w.c;

    if (! high)
    {
        const double a0 = (A + 1.0) + (A - 1.0) * c + k;
        return { A * ((A + 1.0) - (A - 1.0) * c + k) / a0,
                 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0,
                 A * ((A + 1.0) - (A - 1.0) * c - k) / a0,
                 -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0,
                 ((A + 1.0) + (A - 1.0) * c - k) / a0 };
    }

    const double a0 = (A + 1.0) - (A - 1.0) * c + k;
    return { A * ((A + 1.0) + (A - 1.0) * c + k) / a0,
             -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0,
             A * ((A + 1.0) + (A - 1.0) * c - k) / a0,
             2.0 * ((A - 1.0) - (A + 1.0) * c) / a0,
             ((A + 1.0) - (A - 1.0) * c - k) / a0 };
}

// The equaliser's shelves have a slope of 1.
void slopeOneShelf (Biquad& out, Angle w, double gainDb, bool high)
{
    store (out, shelfSection (w, gainDb, w.s * std::sqrt (2.0) / 2.0, high));
}

// First-order high shelf as a parallel lift that keeps a tenth of the lift at DC; a cut is the
// exact inverse of the boost of the same size.
void airSection (Biquad& out, double sampleRate, double fc, double gainDb)
{
    const double A = std::pow (10.0, std::abs (gainDb) / 20.0);
    const double L = 1.0 + 0.1 * (A - 1.0);
    const double t = std::tan (pi * fc / sampleRate);

    if (gainDb >= 0.0)
    {
        store (out, (L * t + A) / (t + 1.0), (L * t - A) / (t + 1.0), 0.0, (t - 1.0) / (t + 1.0), 0.0);
        return;
    }

    const double D = L * t + A;
    store (out, (t + 1.0) / D, (t - 1.0) / D, 0.0, (L * t - A) / D, 0.0);
}
using FourDoubles = vec::Lanes<double, 4>;

constexpr double ln10Over40 = 0.05756462732485115;

// The cookbook bell at A = 10^(gain / 40), for a double or for lanes of them. Its numerator and
// denominator are both multiplied by A, which leaves one division instead of five.
template <typename V>
void storeBells (Biquad* out, BellShape shape, V A, int count)
{
    const V alphaA2 = shape.alpha * A * A;
    const V byA0 = 1.0 / (A + shape.alpha);
    const V b1 = -2.0 * shape.cosine * A * byA0;
    const V b0 = (A + alphaA2) * byA0, b2 = (A - alphaA2) * byA0, a2 = (A - shape.alpha) * byA0;
    if constexpr (std::is_same_v<V, double>)
    {
        store (out[0], b0, b1, b2, b1, a2);
    }
    else
    {
        // Rounded to float lane by lane, as store() rounds one value.
        using Floats = vec::Lanes<float, vec::laneCount<V>>;
        const Floats f0 = vec::convert<Floats> (b0), f1 = vec::convert<Floats> (b1), f2 = vec::convert<Floats> (b2),
                     fa2 = vec::convert<Floats> (a2);
        for (int l = 0; l < count; ++l)
        {
            out[l].b0 = f0[l];
            out[l].b1 = out[l].a1 = f1[l];
            out[l].b2 = f2[l];
            out[l].a2 = fa2[l];
        }
    }
}

// The exponentials of this many vectors overlap.
constexpr int bellGroup = 4;

// Up to 4 x vectors bells of designBells.
template <int vectors>
void designBellGroup (Biquad* out, BellShape shape, const double* gainsDb, int count)
{
    FourDoubles A[std::size_t { vectors }];
    for (int k = 0; k < 4 * vectors; ++k)
        A[k / 4][k % 4] = k < count ? gainsDb[k] * ln10Over40 : 0.0;
    vec::exponentials (A);
    for (int v = 0; v < vectors && 4 * v < count; ++v)
        storeBells (out + 4 * v, shape, A[v], std::min (4, count - 4 * v));
}
} // namespace

juce::String pid (int band, const juce::String& field, const juce::String& prefix)
{
    return prefix + juce::String (band + 1) + field;
}

int slopeSections (double qOrSlope)
{
    // NaN and anything below 1 fall to one section.
    if (! (qOrSlope > 0.0))
        return 1;

    // A host stores the parameter as a float, so 3.5 set on its grid may arrive as 3.4999998, which
    // would round to 3. Back on the grid, in whole steps, the value is the one the user set, and its
    // ties are exact. Rounded half to even in integers rather than through the floating-point
    // rounding mode, which a host may have changed.
    const long stepsPerSection = std::lround (1.0 / qStep);
    const long steps = std::lround (std::min (qOrSlope, (double) maxSections) / qStep);
    long n = steps / stepsPerSection;
    const long rest = steps % stepsPerSection;
    if (2 * rest > stepsPerSection || (2 * rest == stepsPerSection && n % 2 != 0))
        ++n;
    return std::clamp ((int) n, 1, maxSections);
}

int design (Biquad* out, int type, double sampleRate, double freq, double qOrSlope, double gainDb)
{
    const double fc = std::min (freq, highestDesignHz (sampleRate));

    switch (type)
    {
        case lowShelf:  slopeOneShelf (out[0], angle (sampleRate, fc), gainDb, false); return 1;
        case highShelf: slopeOneShelf (out[0], angle (sampleRate, fc), gainDb, true); return 1;
        case air:       airSection (out[0], sampleRate, fc, gainDb); return 1;

        case highPass:
        case lowPass:
        {
            const Angle w = angle (sampleRate, fc);
            const int n = slopeSections (qOrSlope);
            for (int k = 0; k < n; ++k)
                store (out[k], passSection (w, cascadeQ[n - 1][k], type == highPass));
            return n;
        }

        default: designBell (out[0], bellShape (sampleRate, fc, qOrSlope), gainDb); return 1;
    }
}

BellShape bellShape (double sampleRate, double fc, double q)
{
    const Angle w = angle (sampleRate, fc);
    return { w.c, w.s / (2.0 * q) };
}

void designBell (Biquad& out, BellShape shape, double gainDb)
{
    // The library's exponential: for one value it is several times quicker than the vector
    // layer's, whose long chain of multiply-adds pays off only over many values at once.
    storeBells (&out, shape, std::exp (gainDb * ln10Over40), 1);
}

void designBells (Biquad* out, BellShape shape, const double* gainsDb, int count)
{
    vec::wide ([&]
    {
        constexpr int perGroup = 4 * bellGroup;
        int first = 0;
        for (; first + perGroup <= count; first += perGroup)
            designBellGroup<bellGroup> (out + first, shape, gainsDb + first, perGroup);
        for (; first < count; first += 4)
            designBellGroup<1> (out + first, shape, gainsDb + first, std::min (4, count - first));
    });
}

Coefficients lowPassDesign (double sampleRate, double freq, double q)
{
    return passSection (angle (sampleRate, freq), q, false);
}

Coefficients highPassDesign (double sampleRate, double freq, double q)
{
    return passSection (angle (sampleRate, freq), q, true);
}

Coefficients lowShelfDesign (double sampleRate, double freq, double gainDb, double q)
{
    const Angle w = angle (sampleRate, freq);
    return shelfSection (w, gainDb, w.s / (2.0 * q), false);
}

Coefficients highShelfDesign (double sampleRate, double freq, double gainDb, double q)
{
    const Angle w = angle (sampleRate, freq);
    return shelfSection (w, gainDb, w.s / (2.0 * q), true);
}

void lowPassSection (Biquad& out, double sampleRate, double freq, double q)
{
    store (out, lowPassDesign (sampleRate, freq, q));
}

void highPassSection (Biquad& out, double sampleRate, double freq, double q)
{
    store (out, highPassDesign (sampleRate, freq, q));
}

void bandPassSection (Biquad& out, double sampleRate, double freq, double q)
{
    const Angle w = angle (sampleRate, freq);
    const double alpha = w.s / (2.0 * q);
    const double a0 = 1.0 + alpha;
    store (out, alpha / a0, 0.0, -alpha / a0, -2.0 * w.c / a0, (1.0 - alpha) / a0);
}
} // namespace qm::FreeEq
