#include "FuzzSupport.h"
#include "PrivateTemp.h"

#include <cstdio>
#include <cstdlib>

// libFuzzer ends a run with exit(), after the framework's own statics are gone: shutting the
// framework down then would free them a second time, so it stays up until the process ends.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const test::PrivateTemp tmp ("deepline-fuzz-");
    [[maybe_unused]] static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

namespace fuzz
{
BassProcessor& processor()
{
    static BassProcessor p;
    return p;
}

void require (bool holds, const char* what, const juce::String& detail)
{
    if (holds)
        return;
    std::fprintf (stderr, "fuzz check failed: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

void requireUnchangedOrLegal (BassProcessor& p, const test::Snapshot& before)
{
    if (test::snapshot (p) == before)
        return;
    const auto illegal = test::firstIllegalParameter (p);
    require (illegal.isEmpty(), "a restored parameter holds a value it cannot take:", illegal);
}
} // namespace fuzz
