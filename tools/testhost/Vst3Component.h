#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>

// The VST3 component behind a hosted instance, as the plug-in itself answers a host; null for an
// instance of another format. The instance keeps its reference.
inline Steinberg::Vst::IComponent* vst3Component (juce::AudioPluginInstance& instance)
{
    struct Visitor : public juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    };
    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}
