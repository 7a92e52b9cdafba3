#include "core/memory_release.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>

#include <QThreadPool>
#endif

namespace kelvu {

void releaseFreedMemory() {
#if defined(__GLIBC__)
  QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

void limitFreedMemoryKept() {
#if defined(__GLIBC__)
  // The library's own starting values; setting them switches off their growth. Blocks above
  // 128 KB are mapped and unmapped each time: a download's pages may take a little longer to
  // take in (within the noise of the download benchmark here), a day of sales does not.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace kelvu
