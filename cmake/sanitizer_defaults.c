/* Linked into every program of a sanitized build (Sanitize.cmake). */

/* The sanitizers' run-time options. */
const char* __asan_default_options(void) { return "detect_leaks=1:check_initialization_order=1"; }

const char* __lsan_default_options(void) {
  return "suppressions=" KELVU_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options(void) { return "print_stacktrace=1:halt_on_error=1"; }

/* Libraries are never unloaded: the graphics driver, which the toolkit loads and unloads as the
   program closes its display, would otherwise take its memory's names and the pointers to it
   along, and what it keeps until the end would be counted as leaked by an unknown module. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
