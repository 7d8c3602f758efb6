#include "platform/environment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace ketu {
namespace {
std::shared_mutex& env_lock() {
  static std::shared_mutex lock;
  return lock;
}
// The process's environment list, looked up from the program down (the program's own
// handle searches it first, then the libraries in load order). PHP opens the module
// with RTLD_DEEPBIND, which binds a plain reference to environ to the C library's own
// variable; in a program that keeps its own copy of environ (a copy relocation: the
// thread-safe php CLI has one, and moves the list for its process title) that variable
// is stale, and a command would get an empty or garbled environment.
char** process_environment() {
  static char*** const list = [] {
    void* program = ::dlopen(nullptr, RTLD_NOW);
    void* found = program ? ::dlsym(program, "environ") : nullptr;
    return found ? static_cast<char***>(found) : &environ;
  }();
  return *list;
}

}  // namespace

std::string env_get(const std::string& name) {
  std::shared_lock guard(env_lock());
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool env_put(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) return false;
  std::unique_lock guard(env_lock());
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

unsigned char byte_setting(const char* name, unsigned char fallback) {
  std::string text = env_get(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || value < 0 || value > 255) return fallback;
  return static_cast<unsigned char>(value);
}

std::vector<std::string> env_snapshot() {
  std::shared_lock guard(env_lock());
  std::vector<std::string> out;
  for (char** entry = process_environment(); entry && *entry; ++entry) out.emplace_back(*entry);
  return out;
}

void env_unset(const std::string& name) {
  std::unique_lock guard(env_lock());
  ::unsetenv(name.c_str());
}

}  // namespace ketu
