#include "core/memory_release.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

// A sanitizer's build takes malloc and free over with its own allocator: the C library's, which
// the calls below tune and trim, is never set up there, and trimming it crashed the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVU_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KELVU_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(KELVU_OWN_ALLOCATOR)
#define KELVU_TUNES_GLIBC_MALLOC 1
#include <malloc.h>

#include <QThreadPool>
#endif

namespace kelvu {

void releaseFreedMemory() {
#if defined(KELVU_TUNES_GLIBC_MALLOC)
  QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

void limitFreedMemoryKept() {
#if defined(KELVU_TUNES_GLIBC_MALLOC)
  // The library's own starting values; setting them switches off their growth. Blocks above
  // 128 KB are mapped and unmapped each time: a download's pages may take a little longer to
  // take in (within the noise of the download benchmark here), a day of sales does not.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace kelvu
