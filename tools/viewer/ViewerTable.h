#pragma once

#include "processor/share/SharedTables.h"

#include <vector>

namespace viewer
{
// One consistent copy of a live slot: the published area is copied between two reads of the
// publish counter, so a copy torn by the owner's update is taken again.
struct Instance
{
    int slot;
    juce::String name;
    uint32_t ageMs;
    int bandCount;
    qm::BandRecord bands[qm::SpectraSlot::numRecords];
    uint32_t spectrumAgeMs;
    float spectrum[qm::SpectraSlot::numBands];
};

bool isLive (const qm::SpectraSlot& slot, uint32_t now);
std::vector<Instance> liveInstances (const qm::SpectraTable& table);

// Field names of a band record, in record order.
inline constexpr const char* fieldNames[] = { "on", "f", "g", "q", "byp", "t" };
float& field (qm::BandRecord& record, int index);
int fieldIndex (const juce::String& name);

// Starts the inbox from the slot's published settings, applies the changes to one band and
// bumps the counter last, so the owner never sees the counter before the record.
struct Change
{
    int field;
    float value;
};
void send (qm::SpectraSlot& slot, int band, const std::vector<Change>& changes);
} // namespace viewer
