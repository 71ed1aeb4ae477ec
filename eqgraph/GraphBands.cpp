/*
 * Gives the graph access to the bands' parameters by band number and field. The constructor looks
 * up every identifier and value pointer once; reads then load the current value through those
 * pointers, so no copy can go stale. Writes go through a gesture while one is held on that field,
 * and otherwise straight to the parameter access.
 */
#include "eqgraph/GraphBands.h"

#include "dsp/FreeEq.h"

namespace qm
{
GraphBands::GraphBands (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix) : access (tree)
{
    namespace field = ids::band;
    // The order must match BandField's numbering, because get() uses the field's number as the
    // index.
    const char* const names[numFields] = { field::on, field::frequency, field::gain, field::q, field::bypass, field::type };
    for (int b = 0; b < ids::numBands; ++b)
        for (int i = 0; i < numFields; ++i)
        {
            fieldIds[b][i] = FreeEq::pid (b, names[i], prefix);
            // Null when the tree has no such parameter; get() then answers 0, which makes the band
            // read as off.
            rawValues[b][i] = tree.getRawParameterValue (fieldIds[b][i]);
        }
}

juce::RangedAudioParameter* GraphBands::param (int band, BandField field) const noexcept
{
    return validBand (band) ? access.find (idOf (band, field)) : nullptr;
}

float GraphBands::get (int band, BandField field) const noexcept
{
    const auto* raw = validBand (band) ? rawValues[band][(int) field] : nullptr;
    return raw != nullptr ? raw->load() : 0.0f;
}

// Each field is loaded on its own, so a change arriving in between can leave old and new values
// side by side.
BandSettings GraphBands::read (int band) const noexcept
{
    BandSettings s;
    s.on = get (band, BandField::on) > 0.5f;
    s.bypassed = get (band, BandField::byp) > 0.5f;
    s.type = juce::roundToInt (get (band, BandField::t));
    s.freq = get (band, BandField::f);
    s.gain = get (band, BandField::g);
    s.q = get (band, BandField::q);
    return s;
}

bool GraphBands::isOn (int band) const noexcept
{
    return get (band, BandField::on) > 0.5f;
}

bool GraphBands::isPass (int band) const noexcept
{
    return eqBand::isPassType (juce::roundToInt (get (band, BandField::t)));
}

juce::Range<float> GraphBands::range (BandField field) const noexcept
{
    // Band 0 answers for all bands, which relies on them sharing one range per field.
    return access.range (idOf (0, field));
}

void GraphBands::write (int band, BandField field, float value)
{
    if (! validBand (band))
        return;
    if (const auto& gesture = heldOn (band, field))
        gesture->set (value);
    else
        access.write (idOf (band, field), value);
}

void GraphBands::hold (int band, BandField field)
{
    // A second hold keeps the gesture already open; emplacing again would destroy it and begin
    // another.
    if (validBand (band) && ! heldOn (band, field).has_value())
        heldOn (band, field).emplace (param (band, field));
}

void GraphBands::letGo (int band, BandField field) noexcept
{
    if (validBand (band))
        heldOn (band, field).reset();
}

void GraphBands::letGoAll() noexcept
{
    for (auto& band : held)
        for (auto& gesture : band)
            gesture.reset();
}

int GraphBands::lowestOff() const noexcept
{
    // A band without an on parameter also reads as off, hence the null check. With bands 0, 1 and
    // 3 on, the result is 2.
    for (int b = 0; b < ids::numBands; ++b)
        if (param (b, BandField::on) != nullptr && ! isOn (b))
            return b;
    return -1;
}

juce::StringArray GraphBands::identifiers() const
{
    juce::StringArray found;
    for (const auto& band : fieldIds)
        for (const auto& id : band)
            if (access.find (id) != nullptr)
                found.add (id);
    return found;
}
} // namespace qm
