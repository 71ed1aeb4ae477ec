#include "PrivateTemp.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialiser for the whole run, and a private TMPDIR and HOME so that nothing a test does
// can reach the user's real shared folder, settings or installed plug-ins.
int main (int argc, char** argv)
{
    const test::PrivateTemp tmp ("deepline-test-");
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
