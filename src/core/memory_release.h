#pragma once

namespace kelvu {

// Hands memory that was freed back to the system. A large download allocates and frees a
// catalogue's worth of records on several threads; the C library keeps those pages for reuse,
// so without this the program would hold the download's peak for the rest of the day. Works on
// a thread of its own, so the caller never waits; does nothing where the C library cannot.
void releaseFreedMemory();

}  // namespace kelvu
