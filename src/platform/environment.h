// The process environment, shared by every request thread. It is written only at
// start-up and by daxdb_putenv; all readers go through env_get so that a write
// never races a read (getenv itself hands out pointers into memory setenv frees).
//
// A setting is looked up in three places, the first that has the name wins:
//   1. the process environment as it is now (the worker's own, daxdb_putenv);
//   2. the environment as start-up left it (the server's, with entorno.ini copied in):
//      a worker that a server forked after start-up and whose environment it then
//      emptied or replaced (php-fpm's clear_env, env[...]) still reads those values;
//   3. the defaults the host gives (the module's php.ini directives).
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
// a program about to be started: the environment as it is now, and the start-up
// values of the names it no longer has.
std::vector<std::string> env_snapshot();

// Removes the variable, from the start-up values too (used by tests and tools that
// start from a clean slate).
void env_unset(const std::string& name);

// Keeps the whole environment as it is now as the start-up values (2 above).
void env_keep_startup_values();
// Forgets the start-up values (tests).
void env_forget_startup_values();

// Sets (or, with an empty value, removes) the host's default of a setting (3 above).
void env_set_default(const std::string& name, const std::string& value);

}  // namespace ketu
