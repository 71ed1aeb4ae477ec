/*
 * Checks how the plug-in reports its gain reduction to a host and how it learns the host's
 * channel. For the report, a value stored in the processor's published data is read back through
 * the processor's VST3 client extensions and the Presonus interface they hand out. For the
 * channel, a fake component handler offers name, index and id, and GainReductionInfo keeps a
 * counted reference to it while it is set. The later tests mostly use GainReductionInfo on its
 * own, without a processor.
 */
#include "TestHelpers.h"
#include "processor/host/GainReductionInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// What the plug-in's VST3 wrapper finds: the processor's own client extensions.
juce::VST3ClientExtensions& extensionsOf (BassProcessor& processor)
{
#if JUCE_MAJOR_VERSION >= 8
    return *processor.getVST3ClientExtensions();
#else
    // The cast to a reference throws std::bad_cast if the processor does not derive from the
    // extensions, so a failure here cannot go unnoticed.
    return dynamic_cast<juce::VST3ClientExtensions&> (processor);
#endif
}

Presonus::IGainReductionInfo* gainReductionOf (juce::VST3ClientExtensions& extensions)
{
    // The query hands back an untyped pointer. The static_cast below is valid because the answer
    // to this id points at exactly that interface.
    void* obj = nullptr;
    if (extensions.queryIEditController (Presonus::IGainReductionInfo_iid, &obj) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Presonus::IGainReductionInfo*> (obj);
}

struct ReportCase
{
    // Held is a positive amount in dB, while expected carries the sign the host sees, so 4.3
    // becomes -4.3.
    float held;
    bool bypassed;
    double expected;
};

class HostReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P (HostReport, ReadsTheHeldReductionAsNegativeDecibels)
{
    BassProcessor processor;
    test::setParam (processor, "bypass", GetParam().bypassed ? 1.0f : 0.0f);
    // Storing the held value directly spares the test from running audio through the compressor to
    // reach a known reduction.
    test::published (processor).compGrHold.store (GetParam().held);

    auto* report = gainReductionOf (extensionsOf (processor));
    ASSERT_NE (report, nullptr);
    // The tolerance covers the step from float to double: 4.3f is about 4.3000002.
    EXPECT_NEAR (report->getGainReductionValueInDb(), GetParam().expected, 1e-6);
}

// 0.04 dB is reported as none while 0.06 dB passes unrounded, so the cutoff lies between them.
// With bypass on, even a held 12 dB reads as 0.
INSTANTIATE_TEST_SUITE_P (Values, HostReport,
                          ::testing::Values (ReportCase { 4.3f, false, -4.3 },
                                             ReportCase { 0.04f, false, 0.0 },
                                             ReportCase { 0.06f, false, -0.06 },
                                             ReportCase { 12.0f, true, 0.0 },
                                             ReportCase { 0.0f, false, 0.0 }));

TEST (GainReductionInfo, WithoutAValueFunctionReportsNothing)
{
    qm::GainReductionInfo info (nullptr);
    EXPECT_EQ (info.getGainReductionValueInDb(), 0.0);
}

TEST (GainReductionInfo, AnswersItsTwoInterfacesAndFUnknownOnly)
{
    qm::GainReductionInfo info ([] { return 1.0f; });
    // Each interface is a base of its own and may sit at its own address within the object, so the
    // answers are compared with the matching base pointer and not with &info.
    auto* asReport = static_cast<Presonus::IGainReductionInfo*> (&info);
    auto* asHandler = static_cast<Presonus::IContextInfoHandler*> (&info);

    struct Case
    {
        const Steinberg::TUID& iid;
        void* expected;
    };
    const Case viaController[] = { { Presonus::IGainReductionInfo_iid, asReport },
                                   { Presonus::IContextInfoHandler_iid, asHandler } };
    for (const auto& c : viaController)
    {
        void* obj = nullptr;
        EXPECT_EQ (info.queryIEditController (c.iid, &obj), Steinberg::kResultOk);
        EXPECT_EQ (obj, c.expected);
        // Cleared so that the second query cannot pass on the pointer left by the first.
        obj = nullptr;
        EXPECT_EQ (asHandler->queryInterface (c.iid, &obj), Steinberg::kResultOk);
        EXPECT_EQ (obj, c.expected);
    }

    void* obj = nullptr;
    EXPECT_EQ (asHandler->queryInterface (Steinberg::FUnknown_iid, &obj), Steinberg::kResultOk);
    // FUnknown can be reached through both bases, and the answer has to be one fixed pointer: the
    // report side, even when the handler side is asked.
    EXPECT_EQ (obj, asReport);

    // FUnknown is refused here although queryInterface answers it: the controller query hands out
    // the two special interfaces alone.
    for (const auto* unrelated : { &Presonus::IContextInfoProvider_iid, &Steinberg::FUnknown_iid })
    {
        // Starts non-null, so the null check shows that a refused query clears the pointer.
        obj = &info;
        EXPECT_EQ (info.queryIEditController (*unrelated, &obj), Steinberg::kNoInterface);
        EXPECT_EQ (obj, nullptr);
    }

    // The fixed 1000 means that references are not counted: the object lives on the stack here,
    // and a release must not delete it.
    EXPECT_EQ (asReport->addRef(), 1000u);
    EXPECT_EQ (asHandler->release(), 1000u);
}

TEST (GainReductionInfo, TheProcessorForwardsControllerQueriesOnly)
{
    BassProcessor processor;
    auto& extensions = extensionsOf (processor);
    void* obj = &processor;
    EXPECT_EQ (extensions.queryIEditController (Presonus::IContextInfoProvider_iid, &obj), Steinberg::kNoInterface);
    EXPECT_EQ (obj, nullptr);
    // The audio processor side refuses even the interface that the controller side answers.
    EXPECT_EQ (extensions.queryIAudioProcessor (Presonus::IGainReductionInfo_iid, &obj), Steinberg::kNoInterface);
}

// A host component handler that may or may not offer channel information.
class FakeHost : public Presonus::IContextInfoProvider
{
public:
    bool offersContext = true;
    juce::String id, name;
    int index = 0;
    // Goes up with addRef and down with release without deleting anything, so the test can read
    // how many references are held even after the holder is gone.
    int references = 0;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override
    {
        *obj = nullptr;
        if (! offersContext || ! Steinberg::FUnknownPrivate::iidEqual (interfaceId, Presonus::IContextInfoProvider_iid))
            return Steinberg::kNoInterface;
        *obj = static_cast<Presonus::IContextInfoProvider*> (this);
        // A successful query hands the caller a reference that it has to release, which is why one
        // shows after setIComponentHandler.
        addRef();
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API getContextInfoValue (Steinberg::int32& value, Steinberg::FIDString key) override
    {
        if (std::strcmp (key, Presonus::ContextInfo::kIndex) != 0)
            return Steinberg::kResultFalse;
        value = index;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getContextInfoString (Steinberg::Vst::TChar* text, Steinberg::int32 max, Steinberg::FIDString key) override
    {
        // Every key other than kID gets the name, and the call succeeds even if the chosen string
        // is empty.
        const auto& source = std::strcmp (key, Presonus::ContextInfo::kID) == 0 ? id : name;
        const auto utf16 = source.toUTF16();
        // One place is kept for the closing zero: with max 8, "Synth Bass" is cut to "Synth B".
        // Each unit takes two bytes, hence the doubled size in the copy.
        const int length = juce::jmin ((int) utf16.length(), (int) max - 1);
        std::memcpy (text, utf16.getAddress(), (size_t) length * 2);
        text[length] = 0;
        return Steinberg::kResultOk;
    }
};

TEST (GainReductionInfo, FollowsTheHostsChannelWhileItHoldsTheProvider)
{
    FakeHost host;
    host.name = "Bass DI";
    host.index = 3;
    {
        qm::GainReductionInfo info (nullptr);
        info.setIComponentHandler (&host);
        EXPECT_EQ (host.references, 1);
        EXPECT_EQ (info.channelName(), "Bass DI");
        // No id has been set yet, so the hash is taken from "#" and the channel index; once the
        // host gives an id, that is hashed instead.
        EXPECT_EQ (info.channelHash(), (uint32_t) juce::String ("#3").hashCode());

        host.id = "track-7";
        host.name = "Synth Bass";
        // The new id and name are picked up on this call, the host's notice that something
        // changed.
        info.notifyContextInfoChange();
        EXPECT_EQ (info.channelName(), "Synth Bass");
        EXPECT_EQ (info.channelHash(), (uint32_t) juce::String ("track-7").hashCode());

        info.setIComponentHandler (nullptr);
        EXPECT_EQ (host.references, 0);
        // Set again so that the end of the block destroys info while it holds the host; the
        // destructor has to give that reference back.
        info.setIComponentHandler (&host);
        EXPECT_EQ (host.references, 1);
    }
    EXPECT_EQ (host.references, 0);
}

TEST (GainReductionInfo, AHandlerWithoutChannelInformationIsNotKept)
{
    FakeHost host;
    host.offersContext = false;
    // A name is set although the host offers no context, so reading it anyway would show up as a
    // channel name.
    host.name = "unseen";
    qm::GainReductionInfo info (nullptr);
    info.setIComponentHandler (&host);
    EXPECT_EQ (host.references, 0);
    EXPECT_EQ (info.channelName(), "");
    EXPECT_EQ (info.channelHash(), 0u);
}
} // namespace
