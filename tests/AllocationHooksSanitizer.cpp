// The counting hooks of a sanitizer build. The sanitizer's allocator serves malloc and operator new
// alike and must not be replaced; it calls the installed hook for every allocation instead.
#include "AllocationCounter.h"

#include <sanitizer/allocator_interface.h>

#include <cstddef>

namespace
{
void onAllocation (const volatile void*, size_t) { allocationCounter::note(); }
void onFree (const volatile void*) {}

// The sanitizer takes both hooks or neither.
[[maybe_unused]] const bool installed = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
} // namespace
