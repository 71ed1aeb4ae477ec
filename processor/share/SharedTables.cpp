#include "processor/share/SharedTables.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qm
{
namespace
{
bool isOwnRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_uid == geteuid();
}

// Writes a zero-filled file next to the path and renames it over the path, so that processes
// still mapping the old file keep their mapping and nobody ever sees a half-written table.
bool replaceWithZeros (const juce::File& file, size_t size)
{
    auto pattern = (file.getFullPathName() + ".XXXXXX").toStdString();
    const int fd = mkstemp (pattern.data());
    if (fd < 0)
        return false;

    const std::vector<char> zeros (size, 0);
    const bool written = fchmod (fd, 0644) == 0 && write (fd, zeros.data(), size) == (ssize_t) size;
    close (fd);

    if (written && rename (pattern.c_str(), file.getFullPathName().toRawUTF8()) == 0)
        return true;

    unlink (pattern.c_str());
    return false;
}

// A symbolic link or another user's file is never replaced: the table just stays unavailable.
bool ensureFile (const juce::File& file, size_t size)
{
    struct stat info {};
    if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return replaceWithZeros (file, size);
    if (! isOwnRegularFile (info))
        return false;
    return (size_t) info.st_size == size || replaceWithZeros (file, size);
}

// Writing once to every page now (an atomic add of zero, as other processes may be writing the
// same word) means the audio thread never takes the first fault on it; locking keeps the pages
// resident. A failed lock only loses that guarantee.
void touchPages (void* memory, size_t size)
{
    auto* bytes = static_cast<unsigned char*> (memory);
    const auto page = (size_t) sysconf (_SC_PAGESIZE);
    for (size_t offset = 0; offset < size; offset += page)
        reinterpret_cast<std::atomic<uint32_t>*> (bytes + offset)->fetch_add (0);
    mlock (memory, size);
}

template <typename Table>
Table* mapTable()
{
    return static_cast<Table*> (mapSharedFile (sharedDir().getChildFile (Table::fileName), sizeof (Table)));
}
} // namespace

// An empty or relative TMPDIR cannot name a folder shared by processes started from different
// working directories, so it counts as unset.
juce::File sharedDirPath()
{
    auto tmp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", "/tmp");
    if (! juce::File::isAbsolutePath (tmp))
        tmp = "/tmp";
    return juce::File (tmp).getChildFile ("Quillmoor");
}

juce::File sharedDir()
{
    const auto dir = sharedDirPath();
    dir.getParentDirectory().createDirectory();
    mkdir (dir.getFullPathName().toRawUTF8(), 0700);
    return dir;
}

void* mapSharedFile (const juce::File& file, size_t size)
{
    if (! ensureFile (file, size))
        return nullptr;

    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;

    struct stat info {};
    void* memory = MAP_FAILED;
    if (fstat (fd, &info) == 0 && isOwnRegularFile (info) && (size_t) info.st_size >= size)
        memory = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close (fd);

    if (memory == MAP_FAILED)
        return nullptr;
    touchPages (memory, size);
    return memory;
}

ExistingMapping mapExistingFile (const juce::File& file, size_t size)
{
    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, errno == ELOOP ? "is a symbolic link" : "is missing or cannot be opened" };

    struct stat info {};
    const char* problem = nullptr;
    if (fstat (fd, &info) != 0 || ! isOwnRegularFile (info))
        problem = "is not a regular file of this user";
    else if ((size_t) info.st_size != size)
        problem = "has the wrong size";

    void* memory = problem == nullptr ? mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    close (fd);
    if (problem == nullptr && memory == MAP_FAILED)
        problem = "cannot be mapped";
    return { problem == nullptr ? memory : nullptr, problem };
}

int32_t drawIdentity()
{
    return juce::Random::getSystemRandom().nextInt (juce::Range<int> (1, 2147483632));
}

SpectraTable* spectraTable()
{
    static SpectraTable* const table = mapTable<SpectraTable>();
    return table;
}

BassTable* bassTable()
{
    static BassTable* const table = mapTable<BassTable>();
    return table;
}
} // namespace qm
