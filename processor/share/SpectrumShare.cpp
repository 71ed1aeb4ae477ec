#include "processor/share/SpectrumShare.h"

#include "dsp/FreeEq.h"
#include "params/Gesture.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm
{
namespace
{
const char* const recordFields[] = { "on", "f", "g", "q", "byp", "t" };
static_assert (std::size (recordFields) == SpectrumShare::numFields);

constexpr float inboxTolerance = 0.000001f;
constexpr double lowestHz = 30.0, highestHz = 20000.0;

bool isLive (const SpectraSlot& s, uint32_t now)
{
    return s.identity.load() != 0 && now - s.heartbeat.load() < SpectrumShare::staleMs;
}

// The name bytes come from a file anyone of this user may write: search them as plain bytes.
bool nameContains (const SpectraSlot& s, const juce::String& label)
{
    const auto* begin = s.name;
    const auto* end = begin + strnlen (s.name, SpectraSlot::nameBytes);
    const auto* needle = label.toRawUTF8();
    return std::search (begin, end, needle, needle + strlen (needle)) != end;
}

float* fieldOf (BandRecord& record, int field) { return &record.on + field; }
} // namespace

SpectrumShare::SpectrumShare (const Scope& s, juce::String l, SpectraTable* t)
    : scope (s),
      label (std::move (l)),
      table (t),
      identity (drawIdentity())
{
    claim();
    startTimer (publishMs);
}

SpectrumShare::~SpectrumShare()
{
    stopTimer();
    if (table != nullptr && holdsSlot())
        table->slots[slotIndex].identity.store (0);
}

void SpectrumShare::prepare (double newSampleRate, juce::AudioProcessorValueTreeState& t)
{
    sampleRate.store (newSampleRate);
    for (int band = 0; band < bandsPublished; ++band)
        for (int field = 0; field < numFields; ++field)
        {
            const auto id = FreeEq::pid (band, recordFields[field], ids::eqPrefix);
            fields[(size_t) band][(size_t) field] = { t.getParameter (id), t.getRawParameterValue (id) };
        }
    bandCount = bandsPublished;
}

bool SpectrumShare::holdsSlot() const noexcept
{
    return slotIndex >= 0 && table->slots[slotIndex].identity.load() == identity;
}

void SpectrumShare::claim()
{
    if (table == nullptr)
        return;

    const uint32_t now = juce::Time::getMillisecondCounter();
    int live = 0;
    for (int i = 0; i < SpectraTable::numSlots; ++i)
    {
        auto& s = table->slots[i];
        if (isLive (s, now))
        {
            if (label.isEmpty() || nameContains (s, label))
                ++live;
        }
        else if (slotIndex < 0)
        {
            slotIndex = i;
            s.identity.store (identity);
            s.heartbeat.store (now);
            s.spectrumTime.store (0);
            s.bandCount.store (0);
            lastInbox = s.inboxCounter.load();
        }
    }

    ordinal = live + 1;
    if (slotIndex >= 0)
        writeName (table->slots[slotIndex]);
}

// At most nameBytes - 1 bytes, cut before a partial UTF-8 sequence, so the field stays a
// terminated, valid string.
void SpectrumShare::writeName (SpectraSlot& s) const
{
    const auto name = (label + " " + juce::String (ordinal)).toStdString();
    size_t length = std::min (name.size(), (size_t) SpectraSlot::nameBytes - 1);
    while (length > 0 && length < name.size() && (name[length] & 0xc0) == 0x80)
        --length;

    std::memset (s.name, 0, sizeof (s.name));
    std::memcpy (s.name, name.data(), length);
}

void SpectrumShare::tick()
{
    if (table == nullptr)
        return;

    const uint32_t now = juce::Time::getMillisecondCounter();
    if (! holdsSlot())
    {
        slotIndex = -1;
        claim();
        if (slotIndex < 0)
            return;
    }

    auto& s = table->slots[slotIndex];
    s.heartbeat.store (now);

    if (bandCount > 0)
    {
        applyInbox (s);
        publishSettings (s);
    }
    else if (s.bandCount.load() != 0)
    {
        s.bandCount.store (0);
    }

    if (now - table->viewerTime.load() <= viewerFreshMs)
        writeSpectrum (s, now);
}

// Each value that changes is written as a gesture of its own, as a click in the editor would be, so
// that a host records it. Values that are not numbers are skipped rather than turned into an
// arbitrary setting.
void SpectrumShare::applyInbox (SpectraSlot& s)
{
    const int32_t counter = s.inboxCounter.load();
    if (counter == lastInbox)
        return;
    lastInbox = counter;

    BandRecord inbox[SpectraSlot::numRecords];
    std::memcpy (inbox, s.inbox, sizeof (inbox));

    for (int band = 0; band < bandCount; ++band)
        for (int field = 0; field < numFields; ++field)
        {
            auto* param = fields[(size_t) band][(size_t) field].parameter;
            const float plain = *fieldOf (inbox[band], field);
            if (param == nullptr || ! std::isfinite (plain))
                continue;

            const float normalised = juce::jlimit (0.0f, 1.0f, param->convertTo0to1 (plain));
            if (std::abs (normalised - param->getValue()) > inboxTolerance)
                writeNormalisedAsGesture (param, normalised);
        }
}

void SpectrumShare::publishSettings (SpectraSlot& s)
{
    BandRecord records[SpectraSlot::numRecords] {};
    for (int band = 0; band < bandCount; ++band)
        for (int field = 0; field < numFields; ++field)
            if (const auto* value = fields[(size_t) band][(size_t) field].value)
                *fieldOf (records[band], field) = value->load();

    if (s.bandCount.load() == bandCount && std::memcmp (records, s.published, sizeof (records)) == 0)
        return;

    // Records first, then count and counter: a reader that sees the counter move sees the records.
    std::memcpy (s.published, records, sizeof (records));
    s.bandCount.store (bandCount);
    s.publishCounter.fetch_add (1);
}

void SpectrumShare::writeSpectrum (SpectraSlot& s, uint32_t now)
{
    analysis.analyse (scope.input, scope.position.load());
    const double binHz = sampleRate.load() / fftSize;
    for (int band = 0; band < SpectraSlot::numBands; ++band)
        s.spectrum[band] = bandLevel (band, binHz);
    s.spectrumTime.store (now);
}

// The input's level at one of the bands, log-spaced from 30 Hz to 20 kHz; the tilt makes pink noise
// read flat.
float SpectrumShare::bandLevel (int band, double binHz) const
{
    const double f = lowestHz * std::pow (highestHz / lowestHz, band / (double) (SpectraSlot::numBands - 1));
    return tiltedLevelDb (powerAround (analysis.amplitudes(), analysis.numBins(), f / binHz), f);
}
} // namespace qm
