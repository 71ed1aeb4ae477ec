// The counting hooks of a normal build: the malloc family and the global operator new family are
// replaced by versions that count and then call the C library's own allocator.
#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// The C library's own entry points. The replacements below must call these and not malloc or free,
// which would lead back into the replacements and recurse without end.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
using allocationCounter::note;

// Goes to __libc_malloc and not to the replaced malloc, so one new counts once. A size of zero
// asks for one byte, because operator new must return a non-null pointer or throw.
void* allocate (size_t size)
{
    note();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t size, std::align_val_t alignment)
{
    note();
    if (void* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* malloc (size_t size) { note(); return __libc_malloc (size); }
void* calloc (size_t n, size_t size) { note(); return __libc_calloc (n, size); }
// Counts even when the block shrinks or stays in place.
void* realloc (void* p, size_t size) { note(); return __libc_realloc (p, size); }
// Frees are not counted. The blocks handed out here all come from the C library's allocator, so
// this release fits the aligned ones too.
void free (void* p) { __libc_free (p); }
void* aligned_alloc (size_t alignment, size_t size) { note(); return __libc_memalign (alignment, size); }
void* memalign (size_t alignment, size_t size) { note(); return __libc_memalign (alignment, size); }

int posix_memalign (void** out, size_t alignment, size_t size)
{
    note();
    void* p = __libc_memalign (alignment, size);
    // Failure is told by the return value alone; *out is left as it was.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
// The nothrow forms hand a null pointer to the caller, so they cannot go through allocate, which
// throws.
void* operator new (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// The sized and aligned forms below drop their extra arguments, which __libc_free does not need.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
