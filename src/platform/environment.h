// The process environment, shared by every request thread. It is written only at
// start-up and by daxdb_putenv; all readers go through env_get so that a write
// never races a read (getenv itself hands out pointers into memory setenv frees).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ketu {

// Value of the variable, or "" when it is absent.
std::string env_get(const std::string& name);

// Sets name=value; returns false when the pair is refused (empty name or one with '=').
bool env_put(const std::string& name, const std::string& value);

// A one-byte setting (decimal or 0x hexadecimal); the fallback when unset or not a byte.
unsigned char byte_setting(const char* name, unsigned char fallback);

// A copy of the whole environment ("NAME=value" entries), taken under the lock, for
// a program about to be started.
std::vector<std::string> env_snapshot();

// Removes the variable (used by tests and tools that start from a clean slate).
void env_unset(const std::string& name);

}  // namespace ketu
