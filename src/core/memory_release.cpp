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

}  // namespace kelvu
