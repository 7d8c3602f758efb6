// The module's php.ini directives. Each gives the default of one of the system's own
// settings: the environment (and entorno.ini, for names that fit its columns) still
// wins over it. A later setting is one more line of DIRECTIVES.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ketu {

// What a directive's value may be; anything else is refused at start-up.
enum class DirectiveForm {
  root,         // an absolute directory path of at most 99 characters
  seconds,      // a whole number of seconds, 0 to 86,400
  count,        // a whole number, 0 to 2,147,483,647
  byte,         // 0-255, decimal or 0x hexadecimal
  switch01,     // 0 or 1
  optional01,   // empty, 0 or 1
  alphabet,     // empty, or 64 characters (a coded alphabet: all different)
  coded_alphabet,
};

// When the module reads the setting: once by start-up (in a server's parent process,
// before any worker), or each time it is used (so a pool's php_admin_value reaches it).
enum class ReadWhen { startup, at_use };

struct Directive {
  const char* name;           // "ketu.root"
  const char* setting;        // the environment name it gives a default to
  const char* default_value;  // as php.ini would give it; "" = unset
  DirectiveForm form;
  ReadWhen read;
  bool secret;                // a value that unscrambles data: phpinfo does not show it
};

std::span<const Directive> directives();
const Directive* find_directive(std::string_view name);

// Why value is not one the directive takes ("" when it is).
std::string directive_refusal(const Directive& d, std::string_view value);

// Gives the directive's value to the settings (as the environment's default).
void set_directive_value(const Directive& d, std::string_view value);
// The value last given (the default when none was).
std::string directive_value(const Directive& d);

// The first refusal among the values given, as one line for the operator; nullopt when
// every value is one its directive takes.
std::optional<std::string> directive_problem();

// Remembers the values of the directives start-up reads (at start-up).
void keep_startup_directive_values();
// One line for each directive read by start-up whose value has changed since (a php-fpm
// pool's php_admin_value): it has no effect in this worker.
std::vector<std::string> startup_directives_changed();

}  // namespace ketu
