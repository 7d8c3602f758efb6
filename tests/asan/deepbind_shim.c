/* PHP opens extensions with RTLD_DEEPBIND, which the sanitizers refuse.
 * Preloaded before the sanitizer runtime, this dlopen drops the flag so that the stock php can load
 * a sanitized module. Test builds only.
 *
 * With KETU_PRELOAD_PHP_ONLY set (tests/asan/php_sanitized.in), the preload ends with the PHP
 * process it was loaded into: the shells and tools that PHP starts run without it (the
 * ThreadSanitizer runtime crashes /bin/sh), and a child PHP gets it again from the wrapper. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>

void* dlopen(const char* file, int mode) {
  static void* (*real_dlopen)(const char*, int);
  if (!real_dlopen) real_dlopen = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
  return real_dlopen(file, mode & ~RTLD_DEEPBIND);
}

__attribute__((constructor)) static void preload_for_this_process_only(void) {
  if (getenv("KETU_PRELOAD_PHP_ONLY")) unsetenv("LD_PRELOAD");
}
