#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace test
{
// A new folder under the system's temporary folder that becomes this process's TMPDIR, with a home
// folder inside it that becomes HOME (and so its children's), so that nothing run here can reach the
// user's real shared folder, settings or installed plug-ins. Removed with everything in it when the
// object goes. The folder is made with a name no other process can be given at the same moment, as
// test programs start side by side.
class PrivateTemp
{
public:
    explicit PrivateTemp (const char* prefix) : folder (makeUniqueFolder (prefix))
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

    static juce::File makeUniqueFolder (const char* prefix)
    {
        const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        std::string path = base.getChildFile (juce::String (prefix) + "XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (path.data()) == nullptr)
            std::abort();
        return juce::File (path);
    }
};
} // namespace test
