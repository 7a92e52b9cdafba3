// Loaded into a test's child process (LD_PRELOAD): holds the end of every thread that leaves
// state of the crypto library behind until the library has started its own clean-up at exit
// (the moment it deletes its per-thread key), then lets the thread's clean-up run. That is the
// order in which a thread ending just before the program's exit and the library's clean-up at
// exit met now and then under load; here it is met every time. Threads held when the program
// exits without that clean-up end with the process.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stddef.h>
#include <string.h>

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_changed = PTHREAD_COND_INITIALIZER;
static void (*g_cryptoDestructor)(void*);
static pthread_key_t g_cryptoKey;
static int g_haveCryptoKey;
static int g_cleanupStarted;
static int g_threadsHeld;

static void heldThreadEnd(void* state) {
  pthread_mutex_lock(&g_lock);
  ++g_threadsHeld;
  pthread_cond_broadcast(&g_changed);
  while (!g_cleanupStarted) pthread_cond_wait(&g_changed, &g_lock);
  pthread_mutex_unlock(&g_lock);
  g_cryptoDestructor(state);
  pthread_mutex_lock(&g_lock);
  --g_threadsHeld;
  pthread_cond_broadcast(&g_changed);
  pthread_mutex_unlock(&g_lock);
}

// For the child program: returns once a thread's end is held, so that the program exits while
// that thread is still ending.
void kelvuWaitForHeldThreadEnd(void) {
  pthread_mutex_lock(&g_lock);
  while (g_threadsHeld == 0) pthread_cond_wait(&g_changed, &g_lock);
  pthread_mutex_unlock(&g_lock);
}

static int fromCryptoLibrary(void (*function)(void*)) {
  Dl_info info;
  return function && dladdr((void*)function, &info) && info.dli_fname &&
         strstr(info.dli_fname, "libcrypto") != NULL;
}

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  static int (*create)(pthread_key_t*, void (*)(void*));
  if (!create) create = (int (*)(pthread_key_t*, void (*)(void*)))dlsym(RTLD_NEXT, "pthread_key_create");
  pthread_mutex_lock(&g_lock);
  const int wrap = !g_haveCryptoKey && fromCryptoLibrary(destructor);
  int result;
  if (wrap) {
    g_cryptoDestructor = destructor;
    result = create(key, heldThreadEnd);
    g_cryptoKey = *key;
    g_haveCryptoKey = result == 0;
  } else {
    result = create(key, destructor);
  }
  pthread_mutex_unlock(&g_lock);
  return result;
}

int pthread_key_delete(pthread_key_t key) {
  static int (*remove)(pthread_key_t);
  if (!remove) remove = (int (*)(pthread_key_t))dlsym(RTLD_NEXT, "pthread_key_delete");
  pthread_mutex_lock(&g_lock);
  if (g_haveCryptoKey && key == g_cryptoKey) {
    // The library has freed what it keeps of every thread; the held threads' clean-up runs now,
    // before the key goes (after it, the thread library would no longer call it).
    g_cleanupStarted = 1;
    pthread_cond_broadcast(&g_changed);
    while (g_threadsHeld > 0) pthread_cond_wait(&g_changed, &g_lock);
  }
  pthread_mutex_unlock(&g_lock);
  return remove(key);
}
