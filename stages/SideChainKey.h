#pragma once

#include "dsp/vector/Chunks.h"

// The compressor's external key over a block: the channels of the sidechain bus. A bus that the
// host does not feed, disabled, is silence; a mono key is heard on both detector channels. Which
// key the compressor hears, the bass after Low Lock (the internal key) or this one, is its own
// control.
class SideChainKey
{
public:
    struct Channels
    {
        const float* left;
        const float* right;
    };

    // Per block: the sidechain bus's channels in the block's buffer (none, one or two).
    void begin (const float* const* busChannels, int numBusChannels) noexcept
    {
        bus = { nullptr, nullptr };
        if (numBusChannels > 0)
            bus = { busChannels[0], busChannels[numBusChannels > 1 ? 1 : 0] };
    }

    // The key's channels for the stretch that starts at sample `from` of the block.
    Channels over (int from) const noexcept
    {
        if (bus.left == nullptr)
            return { silence, silence };
        return { bus.left + from, bus.right + from };
    }

private:
    // As long as the longest stretch.
    static constexpr float silence[chunks::length] {};

    Channels bus { nullptr, nullptr };
};
