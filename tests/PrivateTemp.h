#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test
{
// A new folder under the system's temporary folder that becomes this process's TMPDIR, with a home
// folder inside it that becomes HOME (and so its children's), so that nothing run here can reach the
// user's real shared folder, settings or installed plug-ins. Removed with everything in it when the
// object goes.
class PrivateTemp
{
public:
    explicit PrivateTemp (const char* prefix)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "", false))
    {
        const auto home = folder.getChildFile ("home");
        home.createDirectory();
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateTemp() { folder.deleteRecursively(); }

    PrivateTemp (const PrivateTemp&) = delete;
    PrivateTemp& operator= (const PrivateTemp&) = delete;

private:
    juce::File folder;
};
} // namespace test
