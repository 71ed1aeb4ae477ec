#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// A JACK client that plays a mono recording in a loop on one output port, for as long as it is
// open: what a player's track sends into an effect in a JACK host. Whoever is connected to the
// port hears it; a host that is not, hears nothing. The JACK library is loaded when the client
// opens, so nothing needs its headers to build.
class JackBass
{
public:
    explicit JackBass (const juce::AudioBuffer<float>& mono) : audio (mono) {}
    ~JackBass();

    // Opens the client on the server that JACK_DEFAULT_SERVER names and starts playing; false
    // with the reason in `error` when that fails.
    bool open (const juce::String& clientName, juce::String& error);

    // Whether the connection from the player to a port now exists as asked.
    bool connect (const juce::String& port);
    bool disconnect (const juce::String& port);

private:
    using Client = void;
    using Port = void;
    using ProcessCallback = int (*) (std::uint32_t, void*);

    static int process (std::uint32_t frames, void* self);

    const juce::AudioBuffer<float>& audio;
    juce::DynamicLibrary library;
    Client* client = nullptr;
    Port* port = nullptr;
    int position = 0; // the JACK thread's alone

    Client* (*clientOpen) (const char*, int, int*, ...) = nullptr;
    int (*clientClose) (Client*) = nullptr;
    int (*setProcessCallback) (Client*, ProcessCallback, void*) = nullptr;
    int (*activate) (Client*) = nullptr;
    Port* (*portRegister) (Client*, const char*, const char*, unsigned long, unsigned long) = nullptr;
    void* (*portBuffer) (Port*, std::uint32_t) = nullptr;
    const char* (*portName) (const Port*) = nullptr;
    int (*connectPorts) (Client*, const char*, const char*) = nullptr;
    int (*disconnectPorts) (Client*, const char*, const char*) = nullptr;
};
