#pragma once

namespace qm
{
// One step of a second-order section in transposed direct form II, for a single value or for the
// lanes of a vector: y = b0 x + s1, then s1 = b1 x - a1 y + s2, then s2 = b2 x - a2 y. Every filter
// section steps through this function, so a section gives the same bits wherever it runs.
template <typename Coefficients, typename Value>
Value stepSection (const Coefficients& k, Value& s1, Value& s2, Value x) noexcept
{
    const Value y = k.b0 * x + s1;
    s1 = k.b1 * x - k.a1 * y + s2;
    s2 = k.b2 * x - k.a2 * y;
    return y;
}

// One second-order section in transposed direct form II; a0 is normalised to 1.
// Default-constructed it passes the signal unchanged.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    float process (float x) noexcept { return stepSection (*this, s1, s2, x); }

    void clear() noexcept { s1 = s2 = 0.0f; }

    void copyCoefficients (const Biquad& other) noexcept
    {
        b0 = other.b0; b1 = other.b1; b2 = other.b2; a1 = other.a1; a2 = other.a2;
    }
};
} // namespace qm
