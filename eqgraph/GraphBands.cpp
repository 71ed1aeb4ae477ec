#include "eqgraph/GraphBands.h"

#include "dsp/FreeEq.h"
#include "dsp/ParamIds.h"

namespace qm
{
bool BandSettings::isPassType (int type) noexcept
{
    return type == FreeEq::highPass || type == FreeEq::lowPass;
}

GraphBands::GraphBands (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix) : params (tree)
{
    namespace field = ids::band;
    const char* const names[numFields] = { field::on, field::frequency, field::gain, field::q, field::bypass, field::type };
    for (int b = 0; b < numBands; ++b)
        for (int i = 0; i < numFields; ++i)
            ids[b][i] = FreeEq::pid (b, names[i], prefix);
}

juce::RangedAudioParameter* GraphBands::param (int band, BandField field) const noexcept
{
    if (band < 0 || band >= numBands)
        return nullptr;
    return params.getParameter (ids[band][(int) field]);
}

float GraphBands::get (int band, BandField field) const noexcept
{
    if (auto* p = param (band, field))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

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
    return BandSettings::isPassType (juce::roundToInt (get (band, BandField::t)));
}

void GraphBands::set (int band, BandField field, float value) const noexcept
{
    if (auto* p = param (band, field))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void GraphBands::setInGesture (int band, BandField field, float value) const noexcept
{
    if (auto* p = param (band, field))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }
}

void GraphBands::beginGesture (int band, BandField field) const noexcept
{
    if (auto* p = param (band, field))
        p->beginChangeGesture();
}

void GraphBands::endGesture (int band, BandField field) const noexcept
{
    if (auto* p = param (band, field))
        p->endChangeGesture();
}

int GraphBands::lowestOff() const noexcept
{
    for (int b = 0; b < numBands; ++b)
        if (param (b, BandField::on) != nullptr && ! isOn (b))
            return b;
    return -1;
}

juce::StringArray GraphBands::identifiers() const
{
    juce::StringArray found;
    for (const auto& band : ids)
        for (const auto& id : band)
            if (params.getParameter (id) != nullptr)
                found.add (id);
    return found;
}
} // namespace qm
