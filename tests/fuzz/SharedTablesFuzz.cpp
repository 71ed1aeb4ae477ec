// What another process can write into the shared files: the viewer time, every slot's identity,
// heartbeat, name, counters and band records, and the bass table. Each input is laid over the
// tables as they stand; then this instance's share runs a timer tick and its heartbeat an audio
// block on them, as the plug-in would.
//
// An input is one byte of flags (bit 0: the share's slot keeps its identity, so that its inbox is
// read), the bass table's 96 bytes, then the spectra table from its start.
#include "FuzzSupport.h"
#include "processor/share/BassHeartbeat.h"
#include "processor/share/SpectrumShare.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
struct Instance
{
    std::unique_ptr<qm::SpectraTable> spectra = std::make_unique<qm::SpectraTable>();
    std::unique_ptr<qm::BassTable> bass = std::make_unique<qm::BassTable>();
    std::unique_ptr<qm::Scope> scope = std::make_unique<qm::Scope>();
    qm::SpectrumShare share { *scope, "Bass", spectra.get() };
    qm::BassHeartbeat heartbeat { bass.get(), 4242 };

    Instance() { share.prepare (48000.0, fuzz::processor().parameters()); }
};

// Copies as much of the input as fits over the table, as another process writing the file would.
template <typename Table>
size_t overlay (Table& table, const uint8_t* data, size_t size)
{
    const size_t n = std::min (size, sizeof (Table));
    std::memcpy (static_cast<void*> (&table), data, n);
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instance instance;
    if (size == 0)
        return 0;

    const bool keepSlot = (data[0] & 1) != 0;
    const size_t used = 1 + overlay (*instance.bass, data + 1, size - 1);
    overlay (*instance.spectra, data + used, size - used);

    auto& share = instance.share;
    if (keepSlot && share.slot() >= 0)
        instance.spectra->slots[share.slot()].identity.store (share.id());

    share.tick();
    fuzz::require (share.slot() >= -1 && share.slot() < qm::SpectraTable::numSlots, "spectra slot index",
                   juce::String (share.slot()));
    const auto illegal = test::firstIllegalParameter (fuzz::processor());
    fuzz::require (illegal.isEmpty(), "an inbox record left a parameter at a value it cannot take:", illegal);

    float silence[64] {};
    const float* channels[] { silence, silence };
    instance.heartbeat.beat (channels, 2, 64, 48000.0);
    fuzz::require (instance.heartbeat.slot() >= -1 && instance.heartbeat.slot() < qm::BassTable::numSlots,
                   "bass slot index", juce::String (instance.heartbeat.slot()));
    return 0;
}
