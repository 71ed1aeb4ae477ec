#pragma once

#include "processor/share/SharedTables.h"

#include <cstdlib>
#include <memory>
#include <string>

// Child processes for the sharing tests. Children inherit this process's environment, so they
// see the same private TMPDIR unless a test points them elsewhere.
namespace share
{
inline uint32_t now() { return juce::Time::getMillisecondCounter(); }

// Polls instead of sleeping a fixed time: the children's timers run at their own pace.
template <typename Condition>
bool waitFor (Condition&& condition, int timeoutMs = 10000)
{
    for (const auto start = now(); now() - start < (uint32_t) timeoutMs; juce::Thread::sleep (10))
        if (condition())
            return true;
    return condition();
}

struct Run
{
    uint32_t exitCode;
    juce::String output;
};

inline Run runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { 255u, "could not start " + command[0] };
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { process.getExitCode(), output };
}

// One plug-in instance running in its own process for the given time.
class Helper
{
public:
    explicit Helper (int milliseconds)
    {
        process.start (juce::StringArray { SHARE_HELPER, juce::String (milliseconds) });
    }

    juce::String finish()
    {
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (20000);
        exitCode = process.getExitCode();
        return output;
    }

    uint32_t exitCode = 255;

private:
    juce::ChildProcess process;
};

// Points children at a fresh folder inside this process's TMPDIR while it lives.
class ScopedChildTmpdir
{
public:
    ScopedChildTmpdir() : saved (std::getenv ("TMPDIR"))
    {
        folder = juce::File (saved).getNonexistentChildFile ("child", "", false);
        folder.createDirectory();
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedChildTmpdir() { setenv ("TMPDIR", saved.c_str(), 1); }

    const juce::File& path() const { return folder; }

private:
    std::string saved;
    juce::File folder;
};
} // namespace share
