// Any file given to the render tool's --state: refused with its one-line failure, leaving the
// processor as it was, or restored.
#include "FuzzSupport.h"
#include "ParameterSettings.h"
#include "RenderFailure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz.state");
    fuzz::require (file.replaceWithData (data, size), "cannot write", file.getFullPathName());

    auto& p = fuzz::processor();
    const auto before = test::snapshot (p);
    try
    {
        loadState (p, file);
    }
    catch (const RenderFailure&)
    {
        fuzz::require (test::snapshot (p) == before, "a refused state file changed the processor");
        return 0;
    }
    fuzz::requireUnchangedOrLegal (p, before);
    return 0;
}
