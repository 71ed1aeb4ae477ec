/*
 * Turns the command line into a one-time listing, a redrawn spectrum display or a band change, all
 * on one table in a memory-mapped file. run checks the arguments before it maps the file, then
 * passes the table to list, watch or send. The first two print copies taken by
 * viewer::liveInstances, while sending hands the changes gathered by parseSend to viewer::send.
 * The result of that action becomes the exit code.
 */
#include "ViewerTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

// deepline-viewer: lists the running instances, watches their spectra, sends band settings.
namespace
{
// A table, slot or band that can't be reached exits with 1 and bad arguments with 2, so a script
// can tell them apart.
constexpr int exitUnavailable = 1;
constexpr int exitUsage = 2;
constexpr const char* usage =
    "usage: deepline-viewer [--watch [--frames N]] | --send SLOT BAND field=value... "
    "(fields on f g q byp t, BAND 1-16)";

int fail (int code, const juce::String& message)
{
    std::fprintf (stderr, "deepline-viewer: %s\n", message.toRawUTF8());
    return code;
}

std::optional<int> parseInt (const juce::String& text, int lo, int hi)
{
    char* end = nullptr;
    const long v = std::strtol (text.toRawUTF8(), &end, 10);
    // strtol stops at the first character it can't use, so "12x" fails on *end. Empty text leaves
    // *end at zero and needs its own test. A number too big for long is clamped by strtol and then
    // fails the range.
    if (text.isEmpty() || *end != 0 || v < lo || v > hi)
        return std::nullopt;
    return (int) v;
}

std::optional<float> parseFloat (const juce::String& text)
{
    char* end = nullptr;
    const float v = std::strtof (text.toRawUTF8(), &end);
    // isfinite turns away "nan", "inf" and overflow such as 1e99, which strtof returns as
    // infinity.
    if (text.isEmpty() || *end != 0 || ! std::isfinite (v))
        return std::nullopt;
    return v;
}

juce::String describeBand (const qm::BandRecord& record)
{
    // viewer::field needs a writable record, so the const one is copied first.
    auto copy = record;
    juce::String text;
    for (int i = 0; i < (int) std::size (viewer::fieldNames); ++i)
        text << juce::String::formatted (" %s=%g", viewer::fieldNames[i], (double) viewer::field (copy, i));
    return text;
}

int list (const qm::SpectraTable& table)
{
    const auto instances = viewer::liveInstances (table);
    std::printf ("%d live instance%s\n", (int) instances.size(), instances.size() == 1 ? "" : "s");
    for (const auto& instance : instances)
    {
        std::printf ("slot %d  \"%s\"  heartbeat %u ms ago  %d bands published\n", instance.slot,
                     instance.name.toRawUTF8(), instance.ageMs, instance.bandCount);
        // bandCount comes from the shared table, so the second test keeps the index inside bands
        // if the count is larger than the array.
        for (int b = 0; b < instance.bandCount && b < qm::SpectraSlot::numRecords; ++b)
            std::printf ("  band %d:%s\n", b + 1, describeBand (instance.bands[b]).toRawUTF8());
    }
    return 0;
}

// One character per two bands, from -100 dB (blank) to 0 dB (full).
juce::String plot (const float* spectrum)
{
    static const char ramp[] = " .:-=+*#%@";
    juce::String line;
    for (int k = 0; k < qm::SpectraSlot::numBands; k += 2)
    {
        // Keeping the louder of the pair lets a narrow peak show. Reading k + 1 needs numBands to
        // be even.
        const float level = std::max (spectrum[k], spectrum[k + 1]);
        // -50 dB gives 4.5, rounds to 5 and prints '+'. Levels outside the range clamp to the
        // ends, which keeps the ramp index valid.
        const int step = juce::jlimit (0, 9, (int) std::lround ((level + 100.0f) / 100.0f * 9.0f));
        line << ramp[step];
    }
    return line;
}

int watch (qm::SpectraTable& table, int frames)
{
    for (int frame = 0; frames <= 0 || frame < frames; ++frame)
    {
        table.viewerTime.store (juce::Time::getMillisecondCounter());
        juce::Thread::sleep (250);

        juce::String screen ("\x1b[H\x1b[J");
        screen << "30 Hz " << juce::String::repeatedString ("-", 68) << " 20 kHz\n";
        for (const auto& instance : viewer::liveInstances (table))
        {
            screen << "slot " << instance.slot << "  " << instance.name << "\n";
            // A spectrum that was never stamped has age UINT32_MAX, so it fails this test too.
            screen << (instance.spectrumAgeMs < 2000 ? plot (instance.spectrum) : juce::String ("(no spectrum yet)")) << "\n";
        }
        std::fputs (screen.toRawUTF8(), stdout);
        std::fflush (stdout);
    }
    return 0;
}

struct SendRequest
{
    int slot = 0, band = 0;
    std::vector<viewer::Change> changes;
};

// Fills the request, or returns the one line that says what is wrong with the arguments.
juce::String parseSend (const juce::StringArray& args, SendRequest& request)
{
    if (args.size() < 4)
        return "--send needs SLOT BAND and at least one field=value";
    const auto slot = parseInt (args[1], 0, qm::SpectraTable::numSlots - 1);
    if (! slot)
        return "SLOT must be 0 to 47, got \"" + args[1] + "\"";
    const auto band = parseInt (args[2], 1, qm::SpectraSlot::numRecords);
    if (! band)
        return "BAND must be 1 to 16, got \"" + args[2] + "\"";

    request.slot = *slot;
    request.band = *band;
    for (int i = 3; i < args.size(); ++i)
    {
        // For "g=-3.5", f becomes 2 and value -3.5. A field given twice is stored twice, and the
        // later one wins when the changes are applied.
        const int f = viewer::fieldIndex (args[i].upToFirstOccurrenceOf ("=", false, false));
        const auto value = parseFloat (args[i].fromFirstOccurrenceOf ("=", false, false));
        if (f < 0 || ! args[i].contains ("=") || ! value)
            return "expected field=value with field on, f, g, q, byp or t, got \"" + args[i] + "\"";
        request.changes.push_back ({ f, *value });
    }
    return {};
}

int send (qm::SpectraTable& table, const SendRequest& request)
{
    auto& target = table.slots[request.slot];
    const auto slotName = "slot " + juce::String (request.slot);
    if (! viewer::isLive (target, juce::Time::getMillisecondCounter()))
        return fail (exitUnavailable, slotName + " holds no live instance");
    // parseSend has already held band to 1..numRecords; this narrows it to the bands the slot
    // publishes now.
    if (request.band > target.bandCount.load())
        return fail (exitUnavailable, slotName + " publishes only " + juce::String (target.bandCount.load()) + " bands");

    viewer::send (target, request.band - 1, request.changes);
    std::printf ("sent to slot %d band %d\n", request.slot, request.band);
    return 0;
}

int run (const juce::StringArray& args)
{
    const bool watching = args[0] == "--watch";
    const bool sending = args[0] == "--send";
    // Zero stands for no frame limit and an empty optional for bad arguments: "--watch" alone
    // keeps 0, while "--watch --frames" without a number ends in the usage text.
    std::optional<int> frames = 0;
    if (watching && args.size() > 1)
        frames = args.size() == 3 && args[1] == "--frames" ? parseInt (args[2], 1, 1000000) : std::nullopt;
    if ((! args.isEmpty() && ! watching && ! sending) || ! frames)
        return fail (exitUsage, usage);
    SendRequest request;
    if (const auto problem = sending ? parseSend (args, request) : juce::String(); problem.isNotEmpty())
        return fail (exitUsage, problem);

    const auto path = qm::sharedDirPath().getChildFile (qm::SpectraTable::fileName);
    const auto mapping = qm::mapExistingFile (path, sizeof (qm::SpectraTable));
    if (mapping.memory == nullptr)
        return fail (exitUnavailable, path.getFullPathName() + " " + mapping.problem);
    auto& table = *static_cast<qm::SpectraTable*> (mapping.memory);

    if (sending)
        return send (table, request);
    return watching ? watch (table, *frames) : list (table);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
