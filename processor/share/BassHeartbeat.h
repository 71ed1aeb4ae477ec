#pragma once

#include "processor/share/SharedTables.h"

namespace qm
{
// This instance's entry in the shared bass-activity table: claimed, refreshed every audio block
// and released on destruction. Does nothing when the table is unavailable.
class BassHeartbeat
{
public:
    // A slot whose stamp is at least this old belongs to an instance that has stopped.
    static constexpr uint32_t staleMs = 3001;

    BassHeartbeat (BassTable* sharedTable, int32_t ownIdentity) : table (sharedTable), identity (ownIdentity) {}
    ~BassHeartbeat();

    // Per block on the audio thread: the signal hold, the slot claim and the slot's stamp.
    // Touches only the mapped table and the millisecond counter.
    void beat (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;

    int slot() const noexcept { return slotIndex; }

private:
    void updateHold (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;
    bool holdsSlot() const noexcept;
    void claim (uint32_t now) noexcept;

    BassTable* table;
    int32_t identity;
    int slotIndex = -1;
    int holdSamples = 0;
};
} // namespace qm
