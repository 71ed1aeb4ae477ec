/*
 * Ties JUCE's begin and end gesture calls to an object's lifetime. The free functions use a
 * temporary Gesture, which lives to the end of its statement, so begin, write and end follow in
 * that order.
 */
#include "params/Gesture.h"

namespace qm
{
Gesture::Gesture (juce::RangedAudioParameter* p) : parameter (p)
{
    if (parameter != nullptr)
        parameter->beginChangeGesture();
}

Gesture::~Gesture()
{
    if (parameter != nullptr)
        parameter->endChangeGesture();
}

void Gesture::set (float value) const
{
    // The host-notifying setter takes 0 to 1, hence the conversion.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void Gesture::setNormalised (float value) const
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (value);
}

void writeAsGesture (juce::RangedAudioParameter* parameter, float value)
{
    Gesture (parameter).set (value);
}

void writeNormalisedAsGesture (juce::RangedAudioParameter* parameter, float value)
{
    Gesture (parameter).setNormalised (value);
}
} // namespace qm
