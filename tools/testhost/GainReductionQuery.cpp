#include "GainReductionQuery.h"

#include "PluginLoader.h"
#include "Vst3Component.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <juce_audio_processors/format_types/pslextensions/ipslcontextinfo.h>
#include <juce_audio_processors/format_types/pslextensions/ipslgainreduction.h>

#include <cmath>
#include <iostream>

// A hosted VST3 keeps its edit controller to itself; JUCE hands out only the component. So the
// query asks the plug-in's own factory for an edit controller of the component's controller
// class and connects it to the hosted component, as a host does: the controller then serves the
// same processor instance that is processing audio here.
namespace
{
using namespace Steinberg;

template <typename Interface>
Interface* query (FUnknown* object, const TUID iid)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (iid, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (found);
}

// Releases a COM reference when the query is done.
template <typename Interface>
struct Held
{
    Interface* p = nullptr;
    ~Held() { if (p != nullptr) p->release(); }
    Interface* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A host context that offers nothing: the controller must not depend on any host interface.
struct BareHost : public FUnknown
{
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

bool report (bool ok, const juce::String& what)
{
    std::cout << (ok ? "PASS " : "FAIL ") << what << std::endl;
    return ok;
}

// The module's shared library inside the bundle, already loaded by the host: opening it again
// only takes another reference on the same image.
Vst::IEditController* createController (const juce::File& bundle, const TUID controllerClass, juce::DynamicLibrary& module)
{
    const auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    if (binaries.isEmpty() || ! module.open (binaries[0].getFullPathName()))
        return nullptr;

    using GetFactory = IPluginFactory* (PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));
    Held<IPluginFactory> factory { getFactory != nullptr ? getFactory() : nullptr };
    void* controller = nullptr;
    if (! factory || factory->createInstance (controllerClass, Vst::IEditController::iid, &controller) != kResultOk)
        return nullptr;
    return static_cast<Vst::IEditController*> (controller);
}

// Loud low sine through the hosted instance, so that its compressor holds some reduction.
void playLoudBass (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (hostSampleRate, hostBlockSize);
    juce::AudioBuffer<float> buffer (2, hostBlockSize);
    juce::MidiBuffer midi;
    for (int block = 0, n = 0; block < 40; ++block)
    {
        for (int i = 0; i < hostBlockSize; ++i, ++n)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * n / hostSampleRate));
        instance.processBlock (buffer, midi);
    }
}

bool checkController (Vst::IEditController& controller)
{
    auto* gainReduction = query<Presonus::IGainReductionInfo> (&controller, Presonus::IGainReductionInfo_iid);
    bool ok = report (gainReduction != nullptr, "edit controller answers the gain-reduction interface");
    if (gainReduction != nullptr)
    {
        const double db = gainReduction->getGainReductionValueInDb();
        ok = report (db < -0.05, "gain reduction after loud input: " + juce::String (db, 2) + " dB") && ok;
    }

    // The wrapper has the last word on interfaces nobody offers (JUCE 7 answers kResultFalse).
    void* unrelated = &controller;
    const auto result = controller.queryInterface (Presonus::IContextInfoProvider_iid, &unrelated);
    return report (result != kResultOk && unrelated == nullptr,
                   "unrelated interface is refused (result " + juce::String (result) + ")") && ok;
}
} // namespace

int queryGainReduction (juce::AudioPluginInstance& instance)
{
    auto* component = vst3Component (instance);
    TUID controllerClass {};
    if (! report (component != nullptr && component->getControllerClassId (controllerClass) == kResultOk,
                  "hosted VST3 component names its edit controller"))
        return 1;

    playLoudBass (instance);

    BareHost host;
    juce::DynamicLibrary module;
    const juce::File bundle (instance.getPluginDescription().fileOrIdentifier);
    Held<Vst::IEditController> controller { createController (bundle, controllerClass, module) };
    if (! report (controller && controller->initialize (&host) == kResultOk, "edit controller created"))
        return 1;

    Held<Vst::IConnectionPoint> controllerPoint { query<Vst::IConnectionPoint> (controller.p, Vst::IConnectionPoint::iid) };
    Held<Vst::IConnectionPoint> componentPoint { query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint::iid) };
    bool ok = report (controllerPoint && componentPoint && controllerPoint->connect (componentPoint.p) == kResultOk,
                      "edit controller connected to the hosted component");
    if (ok)
    {
        ok = checkController (*controller.p);
        controllerPoint->disconnect (componentPoint.p);
    }
    controller->terminate();
    instance.releaseResources();
    return ok ? 0 : 1;
}
