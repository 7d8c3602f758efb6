// The doctor's parts: the report every check writes into, and the checks, one file
// by what they look at (files.cpp, servers.cpp, settings.cpp, connection.cpp).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "module/config_files.h"
#include "module/process.h"
#include "platform/text.h"

namespace doctor {

using ketu::strprintf;

// Findings, printed as they come, each tagged with its weight; secrets that must never
// be printed are replaced wherever they would appear, as a second line of defence
// behind the module's own masking.
class Report {
 public:
  enum Level { ok, note, warning, error };

  void section(const std::string& title) { std::printf("\n%s\n", title.c_str()); }

  void say(Level level, const std::string& text) {
    static const char* const tags[] = {"ok     ", "note   ", "warning", "error  "};
    if (level == warning) ++warnings_;
    if (level == error) ++errors_;
    std::printf("  %s  %s\n", tags[level], scrub(text).c_str());
  }

  // A line of the report that carries no weight (an entorno.ini line as read).
  void show(const std::string& text) { std::printf("  %s\n", scrub(text).c_str()); }

  // A value that must not be printed (a password, in any of its forms).
  void keep_secret(const std::string& secret) {
    if (secret.size() >= 4) secrets_.push_back(secret);
  }

  int finish() {
    std::printf("\n%d error%s, %d warning%s.\n", errors_, errors_ == 1 ? "" : "s", warnings_,
                warnings_ == 1 ? "" : "s");
    return errors_ ? 2 : warnings_ ? 1 : 0;
  }

 private:
  std::string scrub(std::string text) const {
    for (const std::string& s : secrets_)
      for (size_t at; (at = text.find(s)) != std::string::npos;)
        text.replace(at, s.size(), "xxxxx");
    return text;
  }

  std::vector<std::string> secrets_;
  int warnings_ = 0, errors_ = 0;
};

using L = Report::Level;

// The secret values of a connection string, as the module masks them, for the report's
// secret list. Returns whether it found one.
bool keep_connection_secrets(Report& r, std::string_view dsn);
std::string shown_text(std::string_view text);
std::string mode_text(mode_t mode);
const char* product_name(int code);
std::string first_word(std::string_view field);

// files.cpp
void check_directories(Report& r, const std::string& root);
void check_tmp_files(Report& r, const std::string& root, const std::string& wanted_user);
// servers.cpp
std::vector<std::string> read_directives(const std::vector<std::string>& paths);
void check_directives(Report& r, const std::vector<std::string>& found);
void check_workers(Report& r, const std::string& pools, const std::string& apache_mpm,
                   const std::string& apache_php);
// settings.cpp
void check_entorno(Report& r, const ketu::Process& p, bool holds_password);
void check_settings(Report& r, const ketu::Process& p, bool entorno_read);
void check_lists(Report& r, const ketu::Process& p, const std::array<ketu::ListLoad, 3>& loads);
std::string server_text(const std::string& servidor);
// connection.cpp
void check_connection(Report& r, const ketu::Process& p, bool connect);

}  // namespace doctor
