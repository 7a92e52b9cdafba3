#pragma once

namespace kelvu {

// Hands memory that was freed back to the system. A large download allocates and frees a
// catalogue's worth of records on several threads; the C library keeps those pages for reuse,
// so without this the program would hold the download's peak for the rest of the day. Works on
// a thread of its own, so the caller never waits; does nothing where the C library cannot.
void releaseFreedMemory();

// Keeps the C library from holding on to large freed blocks: by default it raises its limits
// after the first large block is freed (a page of a download's records), and from then on keeps
// up to 64 MB free at the end of each thread's heap, which nothing but a later large free gives
// back, so a day's memory grew in sudden steps. With fixed limits a thread's heap shrinks as
// soon as its large blocks are freed. Called first thing in main(); does nothing where the C
// library has no such limits.
void limitFreedMemoryKept();

}  // namespace kelvu
