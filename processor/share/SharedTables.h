#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Byte layouts of the two files that instances share with each other and with the viewer.
// Little-endian, 32-bit fields, no padding: the offsets are checked below.
namespace qm
{
struct BandRecord
{
    float on, f, g, q, byp, t;
};

struct SpectraSlot
{
    static constexpr int numBands = 160;
    static constexpr int numRecords = 16;
    static constexpr int nameBytes = 96;

    std::atomic<int32_t> identity;
    std::atomic<uint32_t> heartbeat;
    std::atomic<uint32_t> spectrumTime;
    char name[nameBytes];
    float spectrum[numBands];
    std::atomic<int32_t> bandCount;
    std::atomic<int32_t> publishCounter;
    std::atomic<int32_t> inboxCounter;
    BandRecord published[numRecords];
    BandRecord inbox[numRecords];
};

struct SpectraTable
{
    static constexpr int numSlots = 48;
    static constexpr const char* fileName = "spectra_v2.bin";

    std::atomic<uint32_t> viewerTime;
    SpectraSlot slots[numSlots];
};

struct BassTable
{
    static constexpr int numSlots = 8;
    static constexpr const char* fileName = "bass_v1.bin";

    std::atomic<int32_t> identity[numSlots];
    std::atomic<uint32_t> activity[numSlots];
    std::atomic<uint32_t> stamp[numSlots];
};

static_assert (std::atomic<int32_t>::is_always_lock_free && sizeof (std::atomic<int32_t>) == 4);
static_assert (std::atomic<uint32_t>::is_always_lock_free && sizeof (std::atomic<uint32_t>) == 4);
static_assert (sizeof (BandRecord) == 24);
static_assert (offsetof (SpectraSlot, name) == 12);
static_assert (offsetof (SpectraSlot, spectrum) == 108);
static_assert (offsetof (SpectraSlot, bandCount) == 748);
static_assert (offsetof (SpectraSlot, publishCounter) == 752);
static_assert (offsetof (SpectraSlot, inboxCounter) == 756);
static_assert (offsetof (SpectraSlot, published) == 760);
static_assert (offsetof (SpectraSlot, inbox) == 1144);
static_assert (sizeof (SpectraSlot) == 1528);
static_assert (offsetof (SpectraTable, slots) == 4);
static_assert (sizeof (SpectraTable) == 73348);
static_assert (offsetof (BassTable, activity) == 32);
static_assert (offsetof (BassTable, stamp) == 64);
static_assert (sizeof (BassTable) == 96);

// The shared folder: $TMPDIR (or /tmp) / Quillmoor, created for the current user only.
juce::File sharedDir();

// The same path, without creating anything.
juce::File sharedDirPath();

// Maps a table file shared and writable, replacing a missing or wrong-size file by a zero-filled
// one first. Null unless the file is a regular file of this user (never through a symbolic link)
// and the mapping covers `size` bytes. Every page is touched before returning; the mapping is
// never released.
void* mapSharedFile (const juce::File& file, size_t size);

// For readers that must not create or replace anything: maps an existing table file as it is,
// under the same ownership rules. Exactly one of the two members is set.
struct ExistingMapping
{
    void* memory = nullptr;
    const char* problem = nullptr;
};
ExistingMapping mapExistingFile (const juce::File& file, size_t size);

// A random identity for an instance's slot in either table: 1 to 2147483631, so 0 stays free.
int32_t drawIdentity();

// The process-wide mappings of the two tables, opened on first use; null when unavailable.
SpectraTable* spectraTable();
BassTable* bassTable();
} // namespace qm
