/*
 * Answers the host's interface queries, turns the reduction callback into the value reported, and
 * keeps a copy of the host's channel name and identity hash. The copy is refreshed when a
 * component handler arrives, on the host's notification and by a timer that runs while a provider
 * is held. A spin lock guards it against readers.
 */
#include "processor/host/GainReductionInfo.h"

namespace qm
{
namespace
{
constexpr double reportedFromDb = 0.05;
constexpr int channelTextLength = 160;
// Repeats the read that notifyContextInfoChange triggers, so a change without a notification is
// still picked up within about a second.
constexpr int refreshMs = 1000;

bool sameId (const Steinberg::TUID a, const Steinberg::TUID b)
{
    return Steinberg::FUnknownPrivate::iidEqual (a, b);
}
} // namespace

GainReductionInfo::~GainReductionInfo()
{
    // Stopped first, so that no refresh can reach a provider already released.
    stopTimer();
    releaseProvider();
}

int32_t GainReductionInfo::queryIEditController (const Steinberg::TUID iid, void** obj)
{
    if (sameId (iid, Presonus::IGainReductionInfo_iid))
    {
        *obj = static_cast<Presonus::IGainReductionInfo*> (this);
        return ok;
    }
    if (sameId (iid, Presonus::IContextInfoHandler_iid))
    {
        *obj = static_cast<Presonus::IContextInfoHandler*> (this);
        return ok;
    }
    *obj = nullptr;
    return noInterface;
}

Steinberg::tresult PLUGIN_API GainReductionInfo::queryInterface (const Steinberg::TUID iid, void** obj)
{
    // Both interfaces derive from FUnknown, so the cast must pick one branch.
    if (sameId (iid, Steinberg::FUnknown_iid))
    {
        *obj = static_cast<Presonus::IGainReductionInfo*> (this);
        return ok;
    }
    return queryIEditController (iid, obj);
}

double PLUGIN_API GainReductionInfo::getGainReductionValueInDb()
{
    const double v = value != nullptr ? (double) value() : 0.0;
    // The callback's reduction is positive, the host's value negative: 3.2 becomes -3.2, while
    // 0.04 becomes 0.
    return v > reportedFromDb ? -v : 0.0;
}

void GainReductionInfo::setIComponentHandler (Steinberg::FUnknown* handler)
{
    releaseProvider();
    if (handler != nullptr)
    {
        void* found = nullptr;
        // A successful query hands over a reference, which releaseProvider gives back.
        if (handler->queryInterface (Presonus::IContextInfoProvider_iid, &found) == ok && found != nullptr)
            provider = static_cast<Presonus::IContextInfoProvider*> (found);
    }

    refreshChannel();
    if (provider != nullptr)
        startTimer (refreshMs);
    else
        stopTimer();
}

void GainReductionInfo::releaseProvider()
{
    if (provider != nullptr)
        provider->release();
    provider = nullptr;
}

// Needs a provider; refreshChannel checks for one first. A failed read gives an empty string.
juce::String GainReductionInfo::readString (Steinberg::FIDString key) const
{
    Steinberg::Vst::TChar text[channelTextLength] {};
    if (provider->getContextInfoString (text, channelTextLength, key) != ok)
        return {};
    // Ends the text even if the host filled the whole buffer.
    text[channelTextLength - 1] = 0;
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// The host names the channel by an identity string, or failing that by its index.
void GainReductionInfo::refreshChannel()
{
    if (provider == nullptr)
        return;

    auto identity = readString (Presonus::ContextInfo::kID);
    if (identity.isEmpty())
    {
        Steinberg::int32 index = 0;
        if (provider->getContextInfoValue (index, Presonus::ContextInfo::kIndex) == ok)
            identity = "#" + juce::String (index);
    }
    const auto channel = readString (Presonus::ContextInfo::kName);
    const auto identityHash = (uint32_t) identity.hashCode();

    // Taken only after the host calls, so the lock covers just the two assignments.
    const juce::SpinLock::ScopedLockType lock (channelLock);
    // 0 is reserved for an unknown channel, so an identity that hashes to 0 is stored as 1.
    hash = identity.isEmpty() ? 0 : (identityHash == 0 ? 1 : identityHash);
    name = channel;
}

juce::String GainReductionInfo::channelName() const
{
    const juce::SpinLock::ScopedLockType lock (channelLock);
    return name;
}

uint32_t GainReductionInfo::channelHash() const
{
    const juce::SpinLock::ScopedLockType lock (channelLock);
    return hash;
}
} // namespace qm
