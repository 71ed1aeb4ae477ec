#pragma once

#include "dsp/FreeEq.h"

#include <cmath>

// Which equaliser bands the audio thread processes, and which of them follow their level: the
// equaliser decides it, and whatever shows a band (curve, band panel, drawer) asks here.
namespace qm::eqBand
{
// A static band closer to 0 dB than this would only cost time: it is left out.
inline constexpr float silentGainDb = 0.02f;
// A dynamic band whose range is narrower than this cannot move: it works as a static one.
inline constexpr float stillRangeDb = 0.05f;

// High and low passes cut whatever their gain; they are never dynamic.
inline bool isPassType (int type) noexcept { return type == FreeEq::highPass || type == FreeEq::lowPass; }

inline bool isDynamic (int type, bool dynamicOn, float rangeDb) noexcept
{
    return dynamicOn && ! isPassType (type) && std::abs (rangeDb) > stillRangeDb;
}

// For a band that is on and not bypassed: whether it changes the sound at a gain of `gainDb`. A band
// that stops being active fades out before it is left out.
inline bool isActive (int type, float gainDb, bool dynamic) noexcept
{
    return dynamic || isPassType (type) || std::abs (gainDb) > silentGainDb;
}
} // namespace qm::eqBand
