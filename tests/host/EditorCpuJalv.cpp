/*
 * Runs the plug-in in jalv as a child process and reads that child's CPU time from outside, so
 * neither this program nor the JACK server counts towards the result. measureJalv starts a server,
 * joins it as the player and calls measureOnce twice per run, first with the console front end,
 * then with the GTK one. Each call starts a fresh jalv, wires the player to its inputs, measures,
 * disconnects them and measures again. Child's destructor ends its process, whichever way a
 * function returns.
 */
#include "CpuShare.h"
#include "EditorCpu.h"
#include "JackBass.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr const char* jalvClientName = "deepline-cpu";
constexpr int startTimeoutMs = 20000;

// A program started with its output discarded and its input a pipe that stays open (jalv's console
// front end ends at the end of its input), ended when this goes.
class Child
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    Child (const std::vector<std::string>& args, const Environment& environment)
    {
        int pipeEnds[2] = { -1, -1 };
        if (pipe (pipeEnds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            const int nothing = ::open ("/dev/null", O_WRONLY);
            dup2 (pipeEnds[0], 0);
            dup2 (nothing, 1);
            dup2 (nothing, 2);
            for (const auto& [name, value] : environment)
                setenv (name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            for (const auto& arg : args)
                argv.push_back (const_cast<char*> (arg.c_str()));
            argv.push_back (nullptr);
            execvp (argv[0], argv.data());
            // Reached just when execvp fails. _exit keeps the forked copy from running the
            // parent's exit handlers or flushing its buffered output a second time; the parent
            // sees the failure as running() turning false.
            _exit (127);
        }
        close (pipeEnds[0]);
        input = pipeEnds[1];
    }

    ~Child()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            if (! ended (3000))
            {
                kill (pid, SIGKILL);
                ended (3000);
            }
        }
        if (input >= 0)
            close (input);
    }

    pid_t id() const noexcept { return pid; }

    bool running()
    {
        return pid > 0 && ! ended (0);
    }

private:
    // Polls every 10 ms without blocking: 0 checks once and does not sleep, 3000 sleeps up to 300
    // times.
    bool ended (int waitMs)
    {
        for (int waited = 0;; waited += 10)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                // The process is reaped here, so the system may reuse its number; forgetting it
                // keeps the destructor from signalling a stranger.
                pid = -1;
                return true;
            }
            if (waited >= waitMs)
                return false;
            juce::Thread::sleep (10);
        }
    }

    pid_t pid = -1;
    int input = -1;
};

void sleepSeconds (double seconds) { juce::Thread::sleep (juce::roundToInt (1000.0 * seconds)); }

// Tries until it holds or the time is up.
template <typename Condition>
bool within (int milliseconds, Condition&& holds)
{
    for (int waited = 0; waited < milliseconds; waited += 100)
    {
        if (holds())
            return true;
        juce::Thread::sleep (100);
    }
    // One last try, for a condition that came true during the final sleep.
    return holds();
}

const juce::StringArray jalvInputs { juce::String (jalvClientName) + ":audio_in_1", juce::String (jalvClientName) + ":audio_in_2" };

// One run of a jalv front end: playing, then at rest; false when jalv does not come up.
bool measureOnce (const std::vector<std::string>& command, const Child::Environment& environment, JackBass& bass,
                  const EditorCpuSettings& settings, std::vector<double>& playing, std::vector<double>& atRest)
{
    Child jalv (command, environment);
    const auto connected = [&] (bool wanted)
    {
        bool all = true;
        for (const auto& port : jalvInputs)
            all = (wanted ? bass.connect (port) : bass.disconnect (port)) && all;
        return all;
    };
    // A jalv that has exited ends the wait at once instead of using up the 20 seconds; the second
    // check then tells that case from a successful connection. Repeated tries are harmless, as
    // connect() accepts a port already connected.
    if (! within (startTimeoutMs, [&] { return ! jalv.running() || connected (true); }) || ! jalv.running())
        return false;

    cpu::Share share (jalv.id());
    sleepSeconds (settings.settleSeconds);
    share.start();
    sleepSeconds (settings.seconds);
    playing.push_back (share.share());

    connected (false);
    sleepSeconds (settings.settleSeconds);
    share.start();
    sleepSeconds (settings.seconds);
    atRest.push_back (share.share());
    return jalv.running();
}
} // namespace

bool measureJalv (const juce::String& uri, const juce::String& lv2Folder, const EditorCpuSettings& settings,
                  EditorCpuRuns& runs, juce::String& error)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("jalv-cpu", "");
    scratch.createDirectory();
    const auto server = "deepline-cpu-" + std::to_string (getpid());
    Child jack ({ "jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512" }, {});
    // The player lives in this process and names no server when it opens its client, so libjack
    // takes the name from here; it must be set before player.open().
    setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);

    const auto bass = bassLineForHosts();
    JackBass player (bass);
    if (! within (startTimeoutMs, [&] { return ! jack.running() || player.open ("bass", error); }) || ! jack.running())
    {
        error = "no JACK server: " + error;
        return false;
    }

    const Child::Environment environment { { "HOME", scratch.getFullPathName().toStdString() },
                                           { "LV2_PATH", juce::File (lv2Folder).getFullPathName().toStdString() },
                                           { "JACK_DEFAULT_SERVER", server } };
    const auto pluginUri = uri.toStdString();
    // -x asks for exactly this client name, on which the port names in jalvInputs depend.
    const std::vector<std::string> withEditor { "jalv.gtk3", "--jack-name", jalvClientName, "-x", pluginUri };
    const std::vector<std::string> withoutEditor { "jalv", "-n", jalvClientName, "-x", pluginUri };
    bool ok = true;
    for (int run = 0; run < settings.runs && ok; ++run)
    {
        ok = measureOnce (withoutEditor, environment, player, settings, runs.closedPlaying, runs.closedAtRest)
          && measureOnce (withEditor, environment, player, settings, runs.openPlaying, runs.openAtRest);
        if (! ok)
            error = "jalv did not run the plug-in (" + uri + " in " + lv2Folder + ")";
    }
    scratch.deleteRecursively();
    return ok;
}
