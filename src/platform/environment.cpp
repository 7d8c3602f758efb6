#include "platform/environment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>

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

// Both guarded by env_lock.
std::map<std::string, std::string, std::less<>>& startup_values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}
std::map<std::string, std::string, std::less<>>& default_values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}

}  // namespace

std::string env_get(const std::string& name) {
  std::shared_lock guard(env_lock());
  if (const char* value = std::getenv(name.c_str())) return value;
  for (const auto* layer : {&startup_values(), &default_values()})
    if (auto found = layer->find(name); found != layer->end()) return found->second;
  return {};
}

void env_keep_startup_values() {
  std::unique_lock guard(env_lock());
  auto& values = startup_values();
  values.clear();
  for (char** entry = process_environment(); entry && *entry; ++entry) {
    std::string_view e(*entry);
    const size_t eq = e.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    values.emplace(std::string(e.substr(0, eq)), std::string(e.substr(eq + 1)));
  }
}

void env_forget_startup_values() {
  std::unique_lock guard(env_lock());
  startup_values().clear();
}

void env_set_default(const std::string& name, const std::string& value) {
  std::unique_lock guard(env_lock());
  if (value.empty())
    default_values().erase(name);
  else
    default_values()[name] = value;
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
  for (const auto& [name, value] : startup_values())
    if (!std::getenv(name.c_str())) out.push_back(name + "=" + value);
  return out;
}

void env_unset(const std::string& name) {
  std::unique_lock guard(env_lock());
  ::unsetenv(name.c_str());
  startup_values().erase(name);
}

}  // namespace ketu
