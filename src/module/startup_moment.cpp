#include "module/startup_moment.h"

#include <fstream>
#include <iterator>

namespace ketu {

namespace {

// A server's options that print or check and then exit without serving, and those of
// its options that take a value (so that the value is not read as an option).
struct ServerOptions {
  std::string_view sapi;
  std::string_view no_serve;       // short options
  std::vector<std::string_view> no_serve_long;
  std::string_view with_value;     // short options followed by a value
};

const ServerOptions SERVERS[] = {
    // php-fpm: -t/-tt test, -m modules, -v version, -i info, -h/-? help.
    {"fpm-fcgi", "tmvih?", {"--test", "--modules", "--version", "--info", "--help"}, "cdypg"},
    // php-cgi: the same printing options, and -l (lint), -s (highlight), -w (strip).
    {"cgi-fcgi", "mvihlsw?", {"--modules", "--version", "--info", "--help", "--syntax-check",
                              "--syntax-highlight", "--strip"}, "bcdfzT"},
    // Apache httpd with mod_php: -t (and -S, -M: -t with a dump), -v, -V, -l, -L, -h.
    {"apache2handler", "tSMvVlLh", {}, "dfCcDeEknw"},
};

bool is_check(const ServerOptions& s, const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') continue;
    if (a[1] == '-') {
      if (a == "--") break;
      const std::string name = a.substr(0, a.find('='));
      for (std::string_view l : s.no_serve_long)
        if (name == l) return true;
      continue;
    }
    // A group of short options, as getopt reads it: "-tt", "-Ft", "-c/etc/php.ini".
    for (size_t k = 1; k < a.size(); ++k) {
      const char c = a[k];
      if (s.with_value.find(c) != std::string_view::npos) {
        if (k + 1 == a.size()) ++i;  // the value is the next argument
        break;
      }
      if (s.no_serve.find(c) != std::string_view::npos) return true;
    }
  }
  return false;
}

}  // namespace

StartupMoment startup_moment(std::string_view sapi, const std::vector<std::string>& args) {
  if (sapi == "cli" || sapi == "phpdbg") return StartupMoment::first_call;
  for (const ServerOptions& s : SERVERS)
    if (sapi == s.sapi && is_check(s, args)) return StartupMoment::configuration_check;
  return StartupMoment::module_start;
}

const char* startup_moment_text(StartupMoment m) {
  switch (m) {
    case StartupMoment::module_start:
      return "at module start (server)";
    case StartupMoment::first_call:
      return "at the first call of a ketu function (command line)";
    case StartupMoment::configuration_check:
      return "not run (configuration check)";
  }
  return "";
}

std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace ketu
