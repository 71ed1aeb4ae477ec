// Any bytes a host hands over as a saved state.
#include "FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    const auto before = test::snapshot (p);
    p.setStateInformation (data, (int) std::min (size, (size_t) INT_MAX));
    fuzz::requireUnchangedOrLegal (p, before);
    return 0;
}
