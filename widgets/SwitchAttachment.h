#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qm
{
// Binds an on/off button to a two-state parameter: `changed` hears every value of the parameter
// (a choice's index) from the start on, and a click flips the parameter as one complete gesture.
// The button's toggle state follows the parameter only through `changed`, never by itself.
inline std::unique_ptr<juce::ParameterAttachment> attachSwitch (juce::Button& button, juce::RangedAudioParameter& p,
                                                                std::function<void (float)> changed)
{
    auto attachment = std::make_unique<juce::ParameterAttachment> (p, std::move (changed));
    button.onClick = [a = attachment.get(), &p] { a->setValueAsCompleteGesture (p.getValue() > 0.5f ? 0.0f : 1.0f); };
    attachment->sendInitialUpdate();
    return attachment;
}
} // namespace qm
