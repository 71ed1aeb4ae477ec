#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// One JUCE initialiser for the whole run, and a private TMPDIR and HOME so that nothing a test does
// can reach the user's real shared folder, settings or installed plug-ins.
int main (int argc, char** argv)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto tmp = base.getNonexistentChildFile ("deepline-test-", "", false);
    const auto home = tmp.getChildFile ("home");
    home.createDirectory();
    setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    tmp.deleteRecursively();
    return result;
}
