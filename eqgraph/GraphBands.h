#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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
    static bool isPassType (int type) noexcept;
    bool isPass() const noexcept { return isPassType (type); }
};

// The band fields of the parameter tree, looked up by identifier at every use so that the graph
// always shows what the host automates. A missing parameter reads as 0 and drops writes.
class GraphBands
{
public:
    static constexpr int numBands = 8;
    static constexpr int numFields = 6;

    GraphBands (juce::AudioProcessorValueTreeState& params, const juce::String& prefix);

    // Null for a band index out of range or a field without parameter.
    juce::RangedAudioParameter* param (int band, BandField field) const noexcept;
    float get (int band, BandField field) const noexcept;
    BandSettings read (int band) const noexcept;
    bool isOn (int band) const noexcept;
    bool isPass (int band) const noexcept;

    // Host-notifying writes in the field's own units; set opens no gesture, setInGesture is one.
    void set (int band, BandField field, float value) const noexcept;
    void setInGesture (int band, BandField field, float value) const noexcept;
    void beginGesture (int band, BandField field) const noexcept;
    void endGesture (int band, BandField field) const noexcept;

    // The lowest band that is off, or -1 when all are on.
    int lowestOff() const noexcept;
    // Identifiers of the fields that exist, band by band in field order: what undo tracks.
    juce::StringArray identifiers() const;

private:
    juce::AudioProcessorValueTreeState& params;
    juce::String ids[numBands][numFields];
};
} // namespace qm
