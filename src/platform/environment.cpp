#include "platform/environment.h"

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
  for (char** entry = environ; entry && *entry; ++entry) out.emplace_back(*entry);
  return out;
}

void env_unset(const std::string& name) {
  std::unique_lock guard(env_lock());
  ::unsetenv(name.c_str());
}

}  // namespace ketu
