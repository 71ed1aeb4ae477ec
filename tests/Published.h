#pragma once

#include "processor/BassProcessor.h"

namespace test
{
// The processor hands its feed out read-only, to the editor as to everyone else. A test or a
// benchmark that stands in for the audio thread writes what the editor should show through this.
inline MeterFeed& published (BassProcessor& p)
{
    return const_cast<MeterFeed&> (p.meters());
}
} // namespace test
