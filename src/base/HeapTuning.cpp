#include "base/HeapTuning.h"

#include <malloc.h>

namespace {

// Images and replies above this size are mapped on their own and unmapped when freed. glibc's
// default starts at 128 KiB but raises the bar to the size of each such block freed, after which
// every image of the window's size stays in the heap for the rest of the run.
constexpr int ownMappingFrom = 256 * 1024;
// The client's threads are few and idle most of the time; an arena each (glibc allows eight per
// core) keeps their freed memory apart for good.
constexpr int arenas = 2;

} // namespace

void HeapTuning::configure()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
    mallopt(M_ARENA_MAX, arenas);
#endif
}

void HeapTuning::releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
