// What the web servers make of the module: php.ini's directives, and their workers
// against the 99 process numbers.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/directives.h"

#include "doctor/doctor.h"

namespace doctor {

// ---- php.ini directives ----------------------------------------------------------------

// A ketu.* line of an ini file: name and value, the value unquoted; nullopt for any
// other line.
std::optional<std::pair<std::string, std::string>> directive_line(std::string line) {
  const size_t at = line.find_first_not_of(" \t");
  // The npos test has to come first, because compare throws when its start lies past the end of
  // the string. A line too short to hold all of "ketu." just compares unequal and is passed over.
  if (at == std::string::npos || line.compare(at, 5, "ketu.") != 0) return std::nullopt;
  const size_t eq = line.find('=', at);
  if (eq == std::string::npos) return std::nullopt;
  std::string name = line.substr(at, eq - at);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  std::string value = line.substr(eq + 1);
  const size_t v = value.find_first_not_of(" \t");
  value = v == std::string::npos ? "" : value.substr(v);
  // A quoted value ends at the next quote and the rest of the line is dropped, so "a;b" ; note
  // gives a;b with its semicolon kept. Without a closing quote, everything after the opening one
  // is taken.
  if (!value.empty() && value[0] == '"') {
    const size_t close = value.find('"', 1);
    value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    // The comment is cut off before the blanks are trimmed, so that the blanks in front of it go
    // too: 5 ; note becomes "5 " and then "5". The '\r' is what getline leaves at the end of a
    // CRLF line.
    if (const size_t semi = value.find(';'); semi != std::string::npos) value.resize(semi);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
  }
  return std::pair{name, value};
}

// Reads the ketu.* directives as PHP would (files in order, a later line wins) and gives
// them to the settings, before anything else is read: ketu.root decides the root.
// Returns what it found, for the report.
std::vector<std::string> read_directives(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    // The error_code overloads keep an unreadable or missing path from throwing: it is neither a
    // directory nor an existing file, so it adds nothing to the list.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::string> in_dir;
      for (const auto& e : std::filesystem::directory_iterator(path, ec))
        if (e.path().extension() == ".ini") in_dir.push_back(e.path().string());
      // directory_iterator promises no order, and order decides which line wins. Sorting inside
      // each directory, and not over the whole list, keeps the order in which the caller gave the
      // paths.
      std::sort(in_dir.begin(), in_dir.end());
      files.insert(files.end(), in_dir.begin(), in_dir.end());
    } else if (std::filesystem::exists(path, ec)) {
      files.push_back(path);
    }
  }
  std::vector<std::string> found;
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      auto d = directive_line(line);
      if (!d) continue;
      // Each known directive is set as soon as its line is met, so a later file or line overwrites
      // an earlier one. Every setting of it still gets its own entry in the result.
      if (const ketu::Directive* known = ketu::find_directive(d->first)) {
        ketu::set_directive_value(*known, d->second);
        // The real value has just gone to the settings; the report's copy of a secret directive
        // shows a fixed mask instead.
        found.push_back(file + ": " + d->first + " = \"" +
                        (known->secret ? std::string("xxxxx") : d->second) + "\"");
      } else {
        // check_directives looks for the words " is no directive" in this text to choose the
        // warning level, so the two must change together.
        found.push_back(file + ": " + d->first + " is no directive of the module (PHP ignores it)");
      }
    }
  }
  return found;
}

void check_directives(Report& r, const std::vector<std::string>& found) {
  r.section("php.ini directives");
  if (found.empty()) r.say(L::ok, "no ketu.* directive set: the settings' defaults stand");
  for (const std::string& f : found)
    r.say(f.find(" is no directive") != std::string::npos ? L::warning : L::ok, f);
  // This asks about the values now in the settings, so read_directives has to have run before.
  if (auto why = ketu::directive_problem())
    r.say(L::error, *why + ": start-up would stop at once");
  r.say(L::note, "a directive gives a setting its default: the environment and entorno.ini win "
                 "over it");
}

// ---- workers against the 99 process numbers -----------------------------------------

// The value of "name = value" lines of an ini-like file (the last one wins); -1 when none.
long long config_number(const std::string& path, const std::string& name, bool apache) {
  std::ifstream in(path);
  std::string line;
  long long value = -1;
  while (std::getline(in, line)) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == ';' || line[at] == '#') continue;
    // This matches a prefix alone; the tests below make sure the name ends here. The ini form
    // wants '=' after optional blanks, while the Apache form wants a blank or the end of the line,
    // so a longer name that begins alike is skipped.
    if (line.compare(at, name.size(), name) != 0) continue;
    size_t v = at + name.size();
    if (!apache) {
      v = line.find_first_not_of(" \t", v);
      if (v == std::string::npos || line[v] != '=') continue;
      ++v;
    } else if (v < line.size() && line[v] != ' ' && line[v] != '\t') {
      continue;
    }
    v = line.find_first_not_of(" \t", v);
    if (v == std::string::npos) continue;
    // atoll stops at the first character that is not part of the number, so 50 ; note gives 50,
    // and text without a leading number gives 0, which callers take as a value and not as the -1
    // of "none".
    value = std::atoll(line.c_str() + v);
  }
  return value;
}

// Whether an "extension=" line of DIR/php.ini or DIR/conf.d/*.ini loads this module.
bool php_config_loads_module(const std::string& dir) {
  std::vector<std::filesystem::path> files{std::filesystem::path(dir) / "php.ini"};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir) / "conf.d", ec))
    if (entry.path().extension() == ".ini") files.push_back(entry.path());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::string line;
    while (std::getline(in, line)) {
      size_t at = line.find_first_not_of(" \t");
      if (at == std::string::npos || line.compare(at, 9, "extension") != 0) continue;
      // The '=' must follow the word after nothing but blanks, which keeps extension_dir = ...
      // from being taken for an extension line.
      size_t eq = line.find_first_not_of(" \t", at + 9);
      if (eq == std::string::npos || line[eq] != '=') continue;
      std::string value = line.substr(eq + 1);
      // Blanks and quotes go from both ends. If nothing else is there, the first erase empties the
      // value, and the second gets npos + 1, which is 0, and has nothing left to remove.
      value.erase(0, value.find_first_not_of(" \t\"'"));
      value.erase(value.find_last_not_of(" \t\r\"'") + 1);
      // Taking the last path component lets a full path to ketu.so count as well as the bare name.
      const std::string name = std::filesystem::path(value).filename().string();
      if (name == "ketu.so" || name == "ketu") return true;
    }
  }
  return false;
}

// Pools are judged one by one and then together, and Apache after them. A negative number from
// config_number means the setting was not found; found records whether any source gave a count, so
// that the closing advice appears when none did.
void check_workers(Report& r, const std::string& pools, const std::string& apache_mpm,
                   const std::string& apache_php) {
  r.section("Workers and process numbers");
  bool found = false;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(pools, ec))
    if (entry.path().extension() == ".conf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  long long total = 0;
  for (const auto& f : files) {
    const long long n = config_number(f.string(), "pm.max_children", false);
    if (n < 0) continue;
    found = true;
    total += n;
    // The added 1 is the master, which takes a number too: with 99 numbers, 98 children fit and 99
    // do not.
    r.say(n + 1 > ketu::MPID ? L::error : L::ok,
          strprintf("php-fpm pool %s: pm.max_children = %lld%s", f.string().c_str(), n,
                    n + 1 > ketu::MPID ? "" : " (with the master, within the 99 process numbers)"));
  }
  // Pools that fit alone may not fit together: two of 60 pass the test above, but 120 workers and
  // one master need 121 numbers. A single pool that is too large gets both lines.
  if (found && total + 1 > ketu::MPID)
    r.say(L::error,
          strprintf("php-fpm: %lld workers and the master may hold %lld process numbers, more than "
                    "the %d a root has: the workers past them answer every page with 503 (and a "
                    "line in the server's log) until a number is free; set pm.max_children to %d "
                    "or less in all, or give each pool a root of its own",
                    total, total + 1, ketu::MPID, ketu::MPID - 1));
  const long long apache = config_number(apache_mpm, "MaxRequestWorkers", true);
  if (apache >= 0 && !php_config_loads_module(apache_php)) {
    // Debian's mod_php package enables prefork with 150 workers for every site of the
    // machine; they take numbers only where Apache's own PHP loads the module.
    found = true;
    r.say(L::note, strprintf("Apache prefork: MaxRequestWorkers %lld (%s), but Apache's PHP (%s) "
                             "does not load the module: its children take no process number",
                             apache, apache_mpm.c_str(), apache_php.c_str()));
  } else if (apache >= 0) {
    found = true;
    if (apache + 1 > ketu::MPID)
      r.say(L::error, strprintf("Apache prefork: MaxRequestWorkers %lld (%s): with the parent, more "
                                "processes than the %d process numbers; the children past them "
                                "answer every page with 503; set it to %d or less",
                                apache, apache_mpm.c_str(), ketu::MPID, ketu::MPID - 1));
    else
      r.say(L::ok, strprintf("Apache prefork: MaxRequestWorkers %lld, within the 99 process numbers",
                             apache));
  }
  if (!found)
    r.say(L::note, "no php-fpm pool (" + pools + ") nor Apache prefork settings (" + apache_mpm +
                       ") found: keep the server's worker count, with its parent, at 99 or less");
}

}  // namespace doctor
