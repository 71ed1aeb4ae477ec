/*
 * Reads live slots of the shared table into private copies and writes band changes back through a
 * slot's inbox. liveInstances filters slots with isLive, then copies settings and spectrum
 * separately, each with its own before-and-after check, since the owner may write meanwhile. send
 * edits a local record array through field before filling the inbox.
 */
#include "ViewerTable.h"

#include <cstring>

namespace viewer
{
namespace
{
constexpr uint32_t staleMs = 5001;
constexpr int copyAttempts = 5;

bool copyPublished (const qm::SpectraSlot& slot, Instance& into)
{
    const int before = slot.publishCounter.load();
    into.bandCount = slot.bandCount.load();
    std::memcpy (into.bands, slot.published, sizeof (into.bands));
    return slot.publishCounter.load() == before;
}

bool copySpectrum (const qm::SpectraSlot& slot, Instance& into, uint32_t now)
{
    const uint32_t before = slot.spectrumTime.load();
    std::memcpy (into.spectrum, slot.spectrum, sizeof (into.spectrum));
    into.spectrumAgeMs = before == 0 ? UINT32_MAX : now - before;
    return slot.spectrumTime.load() == before;
}
} // namespace

bool isLive (const qm::SpectraSlot& slot, uint32_t now)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: now 1000 and heartbeat
    // 4294966296 give an age of 2000.
    return slot.identity.load() != 0 && now - slot.heartbeat.load() < staleMs;
}

std::vector<Instance> liveInstances (const qm::SpectraTable& table)
{
    const uint32_t now = juce::Time::getMillisecondCounter();
    std::vector<Instance> found;
    for (int i = 0; i < qm::SpectraTable::numSlots; ++i)
    {
        const auto& slot = table.slots[i];
        if (! isLive (slot, now))
            continue;

        Instance instance {};
        instance.slot = i;
        // strnlen stops at nameBytes, so a name without a terminator isn't read past its array.
        instance.name = juce::String::fromUTF8 (slot.name, (int) strnlen (slot.name, qm::SpectraSlot::nameBytes));
        instance.ageMs = now - slot.heartbeat.load();
        // Ends at the first undisturbed copy or keeps the fifth, so constant updates can't stall
        // the scan.
        for (int attempt = 0; attempt < copyAttempts && ! copyPublished (slot, instance); ++attempt) {}
        for (int attempt = 0; attempt < copyAttempts && ! copySpectrum (slot, instance, now); ++attempt) {}
        found.push_back (instance);
    }
    return found;
}

float& field (qm::BandRecord& record, int index)
{
    // Relies on the record holding consecutive floats from on, in fieldNames order. The index
    // isn't checked here, so callers must pass 0 to 5.
    return (&record.on)[index];
}

int fieldIndex (const juce::String& name)
{
    for (int i = 0; i < (int) std::size (fieldNames); ++i)
        if (name == fieldNames[i])
            return i;
    return -1;
}

void send (qm::SpectraSlot& slot, int band, const std::vector<Change>& changes)
{
    qm::BandRecord records[qm::SpectraSlot::numRecords];
    std::memcpy (records, slot.published, sizeof (records));
    for (const auto& change : changes)
        field (records[band], change.field) = change.value;

    std::memcpy (slot.inbox, records, sizeof (records));
    slot.inboxCounter.fetch_add (1);
}
} // namespace viewer
