#pragma once

#include "dsp/SharedTables.h"

namespace qm
{
// This instance's entry in the shared bass-activity table: claimed, refreshed every audio block
// and released on destruction. Does nothing when the table is unavailable.
class BassHeartbeat
{
public:
    BassHeartbeat (BassTable* table, int32_t identity) : table (table), identity (identity) {}
    ~BassHeartbeat();

    // Per block on the audio thread: the signal hold, the slot claim and the slot's stamp.
    void beat (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;

    int slot() const noexcept { return slotIndex; }

private:
    BassTable* table;
    int32_t identity;
    int slotIndex = -1;
    int holdSamples = 0;
};
} // namespace qm
