/*
 * Compares the preset names that separate command-line hosts report for the VST3 and LV2 plug-ins
 * with the names a BassProcessor gives inside the test process. Each test runs a tool, parses its
 * text output into a list and expects that list to equal the processor's own. The order counts for
 * VST3, while both sides are sorted for LV2.
 */
#include "processor/BassProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    // A command that cannot start gives an empty string, which the parsers below turn into an
    // empty list.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    // Reading comes before waiting: a child with much to print would block on a full pipe if
    // nobody drained it.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

// The programs as a host lists them, from `deepline-testhost programs`.
juce::StringArray hostedPrograms (const juce::StringArray& target)
{
    juce::StringArray command { DEEPLINE_TESTHOST_BINARY, "programs" };
    command.addArray (target);
    juce::StringArray names;
    // A program line is digits, a tab and the name, so "3\tName" adds "Name"; other output of the
    // tool is skipped.
    for (const auto& line : juce::StringArray::fromLines (run (command)))
        if (line.upToFirstOccurrenceOf ("\t", false, false).containsOnly ("0123456789") && line.containsChar ('\t'))
            names.add (line.fromFirstOccurrenceOf ("\t", false, false));
    return names;
}

// The names lv2info lists under "Presets:", up to the first line that is not one.
juce::StringArray lv2infoPresets()
{
    const auto output = run ({ "env", juce::String ("LV2_PATH=") + DEEPLINE_LV2_FOLDER, DEEPLINE_LV2INFO, DEEPLINE_LV2_URI_TEXT });
    juce::StringArray names;
    bool inPresets = false;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto field = line.trim();
        // The first name may stand on the heading's own line. After the heading, a blank line or
        // one with a colon ends the list.
        if (field.startsWith ("Presets:"))
        {
            inPresets = true;
            if (field.fromFirstOccurrenceOf (":", false, false).trim().isNotEmpty())
                names.add (field.fromFirstOccurrenceOf (":", false, false).trim());
        }
        else if (inPresets && field.isNotEmpty() && ! field.containsChar (':'))
            names.add (field);
        else if (inPresets)
            break;
    }
    return names;
}

juce::StringArray ownPrograms (bool sorted)
{
    BassProcessor processor;
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));
    if (sorted)
        names.sort (false);
    return names;
}

juce::StringArray sortedCopy (juce::StringArray names)
{
    names.sort (false);
    return names;
}
} // namespace

TEST (HostedPrograms, Vst3ListsTheFactoryPresetsInOrder)
{
    EXPECT_EQ (hostedPrograms ({ "vst3", DEEPLINE_VST3_BUNDLE }), ownPrograms (false));
}

// LV2 hosts list presets in an order of their own.
TEST (HostedPrograms, Lv2ListsTheSamePresets)
{
    EXPECT_EQ (sortedCopy (hostedPrograms ({ "lv2", DEEPLINE_LV2_URI_TEXT, DEEPLINE_LV2_FOLDER })), ownPrograms (true));
}

TEST (HostedPrograms, Lv2infoFindsTheSamePresetsInTheBundle)
{
    const auto listed = lv2infoPresets();
    // Two empty lists would compare as equal, so the count is checked first.
    EXPECT_GE (listed.size(), 13);
    EXPECT_EQ (sortedCopy (listed), ownPrograms (true));
}
