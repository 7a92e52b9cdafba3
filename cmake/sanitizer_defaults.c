/* Linked into every program of a sanitized build (Sanitize.cmake). */

/* The sanitizers' run-time options. Leaks are not checked unless ASAN_OPTIONS=detect_leaks=1 asks
   for it (see the README). */
const char* __asan_default_options(void) { return "detect_leaks=0:check_initialization_order=1"; }

const char* __ubsan_default_options(void) { return "print_stacktrace=1:halt_on_error=1"; }

/* Libraries are never unloaded: the graphics driver, which the toolkit loads and unloads as the
   program closes its display, would otherwise take the names of its code and its pointers to what
   it keeps until the end along, and a leak check would blame that memory on an unknown module. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
