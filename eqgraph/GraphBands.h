#pragma once

#include "params/Gesture.h"
#include "params/ParamIds.h"
#include "stages/EqBandRules.h"
#include "eqgraph/ParamAccess.h"

#include <optional>

namespace qm
{
// The six static fields of an equaliser band that the graph reads and writes.
enum class BandField
{
    on,
    f,
    g,
    q,
    byp,
    t
};

// One band's static settings as the audio thread sees them (choices as item index).
struct BandSettings
{
    bool on = false;
    bool bypassed = false;
    int type = 0;
    double freq = 0.0;
    double gain = 0.0;
    double q = 0.0;

    bool active() const noexcept { return on && ! bypassed; }
    // High and Low Pass bands take their slope from q and ignore the gain.
    bool isPass() const noexcept { return eqBand::isPassType (type); }
};

// The band fields of the parameter tree, read and written through ParamAccess. A write goes into
// the gesture held open on its field, if there is one, and is a gesture of its own otherwise: a
// drag or a wheel movement holds its fields' gestures from start to end, so that each parameter
// has one gesture per user action.
class GraphBands
{
public:
    static constexpr int numFields = 6;

    GraphBands (juce::AudioProcessorValueTreeState& params, const juce::String& prefix);

    // Null for a band index out of range or a field without parameter.
    juce::RangedAudioParameter* param (int band, BandField field) const noexcept;
    float get (int band, BandField field) const noexcept;
    BandSettings read (int band) const noexcept;
    bool isOn (int band) const noexcept;
    bool isPass (int band) const noexcept;
    // The values a field takes in its own units, alike for every band.
    juce::Range<float> range (BandField field) const noexcept;

    void write (int band, BandField field, float value);
    // Opens a gesture on a field that the writes to it join until it is let go; holding a field
    // that is held already changes nothing.
    void hold (int band, BandField field);
    void letGo (int band, BandField field) noexcept;
    void letGoAll() noexcept;

    // The lowest band that is off, or -1 when all are on.
    int lowestOff() const noexcept;
    // Identifiers of the fields that exist, band by band in field order: what undo tracks.
    juce::StringArray identifiers() const;

    juce::AudioProcessorValueTreeState& parameters() const noexcept { return access.parameters(); }

private:
    const juce::String& idOf (int band, BandField field) const noexcept { return fieldIds[band][(int) field]; }
    std::optional<Gesture>& heldOn (int band, BandField field) noexcept { return held[band][(int) field]; }
    static bool validBand (int band) noexcept { return band >= 0 && band < ids::numBands; }

    ParamAccess access;
    juce::String fieldIds[ids::numBands][numFields];
    // Found once: the tree's parameters live as long as it does, and a lookup by identifier
    // allocates, which the graph's ticks must not.
    const std::atomic<float>* rawValues[ids::numBands][numFields] {};
    std::optional<Gesture> held[ids::numBands][numFields];
};
} // namespace qm
