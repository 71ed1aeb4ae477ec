/*
 * Plays a buffer in an endless loop from a JACK client, with libjack loaded at run time instead of
 * linked. open() must succeed before connect() or disconnect() is called, as both use the client,
 * the port and the functions it finds. From activation on, JACK calls process() on its own thread,
 * and the loop moves on whether or not anything is connected.
 */
#include "JackBass.h"

#include <cerrno>

namespace
{
// From the JACK API, which is stable: options, port flags and the audio port type.
constexpr int noStartServer = 0x01;
constexpr unsigned long isOutput = 0x2;
constexpr const char* audioPortType = "32 bit float mono audio";
} // namespace

JackBass::~JackBass()
{
    // A client exists just when open() has found every function, so clientClose is set here.
    if (client != nullptr)
        clientClose (client);
}

bool JackBass::open (const juce::String& clientName, juce::String& error)
{
    if (! library.open ("libjack.so.0"))
    {
        error = "no JACK library (libjack.so.0)";
        return false;
    }
    const auto find = [this] (auto& function, const char* name)
    {
        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (library.getFunction (name));
        return function != nullptr;
    };
    if (! (find (clientOpen, "jack_client_open") && find (clientClose, "jack_client_close")
           && find (setProcessCallback, "jack_set_process_callback") && find (activate, "jack_activate")
           && find (portRegister, "jack_port_register") && find (portBuffer, "jack_port_get_buffer")
           && find (portName, "jack_port_name") && find (connectPorts, "jack_connect")
           && find (disconnectPorts, "jack_disconnect")))
    {
        error = "the JACK library lacks a function";
        return false;
    }

    int status = 0;
    client = clientOpen (clientName.toRawUTF8(), noStartServer, &status);
    if (client == nullptr)
    {
        error = "no JACK server to join (status " + juce::String (status) + ")";
        return false;
    }
    // The port and the callback come before activate(), because process() may run as soon as the
    // client is active.
    port = portRegister (client, "out", audioPortType, isOutput, 0);
    if (port == nullptr || setProcessCallback (client, process, this) != 0 || activate (client) != 0)
    {
        error = "the JACK client does not start";
        return false;
    }
    return true;
}

bool JackBass::connect (const juce::String& destination)
{
    const int result = connectPorts (client, portName (port), destination.toRawUTF8());
    // EEXIST means the connection is already there, which lets a caller retry a set of ports after
    // a partial success.
    return result == 0 || result == EEXIST;
}

bool JackBass::disconnect (const juce::String& destination)
{
    return disconnectPorts (client, portName (port), destination.toRawUTF8()) == 0;
}

int JackBass::process (std::uint32_t frames, void* self)
{
    auto& player = *static_cast<JackBass*> (self);
    // JACK may hand out a different buffer each cycle, so it is fetched anew.
    auto* out = static_cast<float*> (player.portBuffer (player.port, frames));
    const int length = player.audio.getNumSamples();
    const float* source = player.audio.getReadPointer (0);
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        out[i] = length > 0 ? source[player.position] : 0.0f;
        // Wraps within a block too: with a length of 5, sample 4 is followed by sample 0. An empty
        // buffer gives silence and avoids a modulo by zero.
        player.position = length > 0 ? (player.position + 1) % length : 0;
    }
    return 0;
}
