/* PHP opens extensions with RTLD_DEEPBIND, which the sanitizers refuse.
 * Preloaded before the sanitizer runtime, this dlopen drops the flag so that the stock php can load
 * a sanitized module. Test builds only. */
#define _GNU_SOURCE
#include <dlfcn.h>

void* dlopen(const char* file, int mode) {
  static void* (*real_dlopen)(const char*, int);
  if (!real_dlopen) real_dlopen = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
  return real_dlopen(file, mode & ~RTLD_DEEPBIND);
}
