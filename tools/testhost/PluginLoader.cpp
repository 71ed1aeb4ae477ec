/*
 * Turns a VST3 path or an LV2 URI into a plug-in instance. Each loader first makes sure the
 * plug-in can be found, then passes it to instantiate, which creates it at the host's rate and
 * block size. The format objects are function statics, made on first use and kept until the
 * process ends.
 */
#include "PluginLoader.h"

namespace
{
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                        const juce::String& fileOrIdentifier,
                                                        juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);
    if (found.isEmpty())
    {
        error = "no " + format.getName() + " plug-in found at " + fileOrIdentifier;
        return nullptr;
    }

    // When several descriptions are found, the first is the one used.
    auto instance = format.createInstanceFromDescription (*found[0], hostSampleRate, hostBlockSize, error);
    // Fills in a message if the format gave none, so a null result comes with a reason.
    if (instance == nullptr && error.isEmpty())
        error = format.getName() + " plug-in " + fileOrIdentifier + " could not be instantiated";
    return instance;
}

juce::LV2PluginFormat& lv2Format()
{
    // lilv's world lives as long as the format, and instances refer to it: keep one for the process.
    static juce::LV2PluginFormat format;
    return format;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, juce::String& error)
{
    static juce::VST3PluginFormat format;
    // An absolute path is taken as it is; a relative one starts from the working directory.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
    {
        error = "VST3 bundle not found: " + bundle.getFullPathName();
        return nullptr;
    }
    return instantiate (format, bundle.getFullPathName(), error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, const juce::FileSearchPath& searchPath,
                                                    juce::String& error)
{
    auto& format = lv2Format();
    // Must come before instantiate: this search is what loads the bundles into the format, which
    // then resolves the URI among them.
    const auto uris = format.searchPathsForPlugins (searchPath.getNumPaths() > 0 ? searchPath
                                                                                 : format.getDefaultLocationsToSearch(),
                                                    true, false);
    if (! uris.contains (uri))
    {
        error = "LV2 plug-in " + uri + " not found in " + searchPath.toString();
        return nullptr;
    }
    return instantiate (format, uri, error);
}
