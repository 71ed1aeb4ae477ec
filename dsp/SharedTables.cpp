/*
 * Places the shared folder under TMPDIR, or /tmp when that is unset; both table getters return
 * null.
 */
#include "dsp/SharedTables.h"

namespace qm
{
juce::File sharedDir()
{
    const auto tmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", "/tmp");
    return juce::File (tmp).getChildFile ("Quillmoor");
}

SpectraTable* spectraTable()
{
    return nullptr;
}

BassTable* bassTable()
{
    return nullptr;
}
} // namespace qm
