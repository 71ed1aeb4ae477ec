#pragma once

#include "dsp/vector/Chunks.h"

// What the compressor's detector hears over a block: the bass after Low Lock (the internal key),
// or the channels of the sidechain bus (the external key). An external key that the host does not
// feed, with the bus disabled, is silence; a mono key is heard on both detector channels.
class SideChainKey
{
public:
    struct Channels
    {
        const float* left;
        const float* right;
    };

    // Per block: the key the user chose, and the sidechain bus's channels in the block's buffer
    // (none, one or two).
    void begin (bool external, const float* const* busChannels, int numBusChannels) noexcept
    {
        listensToBus = external;
        bus = { nullptr, nullptr };
        if (numBusChannels > 0)
            bus = { busChannels[0], busChannels[numBusChannels > 1 ? 1 : 0] };
    }

    // The detector's channels for the stretch that starts at sample `from` of the block, where the
    // bass after Low Lock is `bass`.
    Channels over (Channels bass, int from) const noexcept
    {
        if (! listensToBus)
            return bass;
        if (bus.left == nullptr)
            return { silence, silence };
        return { bus.left + from, bus.right + from };
    }

private:
    // As long as the longest stretch.
    static constexpr float silence[chunks::length] {};

    bool listensToBus = false;
    Channels bus { nullptr, nullptr };
};
