#include "processor/BassProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// One plug-in instance in its own process, as a host would run it: prepared, fed a low sine
// every 10 ms on the message thread (so that its share timer runs too), for the given time.
// Prints what the tests check afterwards: the band-1 gain and whether the tables were available.
namespace
{
class Player : private juce::Timer
{
public:
    explicit Player (BassProcessor& p) : processor (p) { startTimer (10); }
    bool allFinite = true;

private:
    void timerCallback() override
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * (double) n / 48000.0));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                allFinite = allFinite && std::isfinite (buffer.getSample (c, i));
    }

    BassProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, 480 };
    juce::MidiBuffer midi;
    long long n = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<BassProcessor>();
    processor->prepareToPlay (48000.0, 480);
    Player player (*processor);

    juce::Timer::callAfterDelay (std::atoi (argv[1]), [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    std::printf ("fq1g=%g\n", (double) processor->parameters().getRawParameterValue ("fq1g")->load());
    std::printf ("spectra=%s bass=%s\n", qm::spectraTable() != nullptr ? "mapped" : "none",
                 qm::bassTable() != nullptr ? "mapped" : "none");
    std::printf ("audio=%s\n", player.allFinite ? "finite" : "broken");
    return 0;
}
