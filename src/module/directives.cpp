#include "module/directives.h"

#include <array>
#include <cctype>
#include <map>
#include <mutex>

#include "module/settings.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

namespace {

using F = DirectiveForm;
using R = ReadWhen;

constexpr std::array<Directive, 12> DIRECTIVES{{
    {"ketu.root", "WWW_ROOT", DEFAULT_ROOT, F::root, R::startup, false},
    {"ketu.slot_idle_seconds", "KETU_SLOT_IDLE_SECONDS", "0", F::count, R::startup, false},
    {"ketu.link_timeout", "KETU_LINK_TIMEOUT", "0", F::seconds, R::startup, false},
    {"ketu.link_shift", "KETU_LINK_SHIFT", "0x2B", F::byte, R::startup, false},
    {"ketu.odbc_serialize", "KETU_ODBC_SERIALIZE", "", F::optional01, R::startup, false},
    {"ketu.loader_mask", "KETU_LOADER_MASK", "0xA5", F::byte, R::at_use, true},
    {"ketu.password_mask", "KETU_PASSWORD_MASK", "0x2B", F::byte, R::at_use, true},
    {"ketu.scramble_plain", "KETU_SCRAMBLE_PLAIN", "", F::alphabet, R::at_use, true},
    {"ketu.scramble_coded", "KETU_SCRAMBLE_CODED", "", F::coded_alphabet, R::at_use, true},
    {"ketu.session_binding", "KETU_SESSION_BINDING", "1", F::switch01, R::startup, false},
    {"ketu.tds_timeout", "KETU_TDS_TIMEOUT", "120", F::seconds, R::at_use, false},
    {"ketu.statement_cache", "KETU_STATEMENT_CACHE", "32", F::count, R::at_use, false},
}};

std::mutex values_lock;
std::map<std::string, std::string, std::less<>>& given_values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}

bool all_digits(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<long long> whole_number(std::string_view v, long long most) {
  if (!all_digits(v) || v.size() > 10) return std::nullopt;
  long long n = 0;
  for (char c : v) n = n * 10 + (c - '0');
  if (n > most) return std::nullopt;
  return n;
}

bool is_byte(std::string_view v) {
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    if (v.size() > 4) return false;
    for (char c : v.substr(2))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }
  return whole_number(v, 255).has_value();
}

}  // namespace

std::span<const Directive> directives() {
  return DIRECTIVES;
}

const Directive* find_directive(std::string_view name) {
  for (const Directive& d : directives())
    if (name == d.name) return &d;
  return nullptr;
}

std::string directive_refusal(const Directive& d, std::string_view v) {
  switch (d.form) {
    case F::root:
      if (v.empty() || v[0] != '/') return "not an absolute directory path";
      if (v.size() > MAX_ROOT) return strprintf("longer than %zu characters", MAX_ROOT);
      return {};
    case F::seconds:
      return whole_number(v, 86400) ? "" : "not a whole number of seconds from 0 to 86400";
    case F::count:
      return whole_number(v, 2147483647) ? "" : "not a whole number from 0 to 2147483647";
    case F::byte:
      return is_byte(v) ? "" : "not a byte (0-255, or 0x00-0xFF)";
    case F::switch01:
      return v == "0" || v == "1" ? "" : "neither 0 nor 1";
    case F::optional01:
      return v.empty() || v == "0" || v == "1" ? "" : "neither empty, 0 nor 1";
    case F::alphabet:
    case F::coded_alphabet: {
      if (v.empty()) return {};
      if (v.size() != 64) return strprintf("%zu characters, not 64", v.size());
      if (d.form == F::coded_alphabet) {
        bool seen[256] = {};
        for (unsigned char c : v) {
          if (seen[c]) return strprintf("the character '%c' comes twice", c);
          seen[c] = true;
        }
      }
      return {};
    }
  }
  return {};
}

void set_directive_value(const Directive& d, std::string_view value) {
  {
    std::lock_guard guard(values_lock);
    given_values()[d.name] = std::string(value);
  }
  // A refused value gives no default: start-up says so and does not run.
  env_set_default(d.setting, directive_refusal(d, value).empty() ? std::string(value) : "");
}

std::string directive_value(const Directive& d) {
  std::lock_guard guard(values_lock);
  auto found = given_values().find(d.name);
  return found != given_values().end() ? found->second : d.default_value;
}

std::optional<std::string> directive_problem() {
  for (const Directive& d : directives()) {
    const std::string v = directive_value(d);
    std::string why = directive_refusal(d, v);
    if (!why.empty())
      return strprintf("php.ini: %s = \"%s\" refused: %s (%s)", d.name,
                       d.secret ? "xxxxx" : v.c_str(), why.c_str(), d.setting);
  }
  const std::string plain = directive_value(*find_directive("ketu.scramble_plain"));
  const std::string coded = directive_value(*find_directive("ketu.scramble_coded"));
  if (plain.empty() != coded.empty())
    return std::string("php.ini: ketu.scramble_plain and ketu.scramble_coded refused: set both "
                       "or neither (KETU_SCRAMBLE_PLAIN, KETU_SCRAMBLE_CODED)");
  return std::nullopt;
}

namespace {
std::map<std::string, std::string, std::less<>>& startup_directive_values() {
  static std::map<std::string, std::string, std::less<>> values;  // guarded by values_lock
  return values;
}
}  // namespace

void keep_startup_directive_values() {
  std::map<std::string, std::string, std::less<>> now;
  for (const Directive& d : directives())
    if (d.read == ReadWhen::startup) now[d.name] = directive_value(d);
  std::lock_guard guard(values_lock);
  startup_directive_values() = std::move(now);
}

std::vector<std::string> startup_directives_changed() {
  std::vector<std::string> lines;
  for (const Directive& d : directives()) {
    if (d.read != ReadWhen::startup) continue;
    const std::string now = directive_value(d);
    std::string then;
    {
      std::lock_guard guard(values_lock);
      auto found = startup_directive_values().find(d.name);
      if (found == startup_directive_values().end()) continue;
      then = found->second;
    }
    if (now != then)
      lines.push_back(strprintf("php.ini: %s = \"%s\" set for this worker has no effect: start-up "
                                "read it in the server's parent process (\"%s\"); set it for the "
                                "whole server",
                                d.name, now.c_str(), then.c_str()));
  }
  return lines;
}

}  // namespace ketu
