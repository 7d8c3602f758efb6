#include "module/settings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

std::optional<int> tipo_code(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 10> names{{
      {"SQLSERVER", SQLSERVER},
      {"ORACLE", ORACLE},
      {"MYSQL", MYSQL},
      {"DB400", DB400},
      {"AS400", DB400},
      {"ODBC", ODBC},
      {"ODBC_DB2", ODBC_DB2},
      {"ODBC_PROGRESS", ODBC_PROGRESS},
      {"ODBC_ACCESS", ODBC_ACCESS},
      {"ODBC_ORACLE", ODBC_ORACLE},
  }};
  for (const auto& [text, code] : names)
    if (name == text) return code;
  return std::nullopt;
}

// An empty, misspelt or lower-case name ends as SQLSERVER without a message; a caller that must
// tell the difference uses tipo_code.
int tipo_from_name(std::string_view name) {
  return tipo_code(name).value_or(SQLSERVER);
}

std::string read_root() {
  std::string root = env_get("WWW_ROOT");
  if (root.empty()) return DEFAULT_ROOT;
  if (root.size() > MAX_ROOT) root.resize(MAX_ROOT);
  return root;
}

namespace {
int int_setting(const char* name, int fallback) {
  std::string text = env_get(name);
  if (text.empty()) return fallback;
  long long value = leading_number(text);
  // The clamp comes before the cast so that a large number stays in int: 3000000000 becomes
  // 2147483647.
  return static_cast<int>(std::clamp<long long>(value, -2147483647LL, 2147483647LL));
}
}  // namespace

void read_database_settings(Settings& s) {
  s.merko = env_get("MERKO_");
  s.www_tipobd = env_get("WWW_TIPOBD");
  s.tipobd = tipo_from_name(s.www_tipobd);
  s.tipobd1 = s.companion = NONE;
  s.origen = tipo_from_name(env_get("WWW_ORIGEN"));
  s.tipodbc = int_setting("WWW_TIPO_ODBC", 1);
  s.icerrarcur = int_setting("WWW_CERRARCUR", 1);
  s.irene = int_setting("WWW_RENE", 0);
  s.www_global = env_get("WWW_GLOBAL");
  s.nglobal = std::clamp(int_setting("WWW_GLOBAL", MGLOBAL), 0, MGLOBAL);
  s.slot_idle_seconds = std::max(int_setting("KETU_SLOT_IDLE_SECONDS", 0), 0);
  s.session_binding = int_setting("KETU_SESSION_BINDING", 1) != 0;
  s.ebcdic = int_setting("WWW_EBCDIC", 0);
}

void read_cursor_setting(Settings& s) {
  s.ncursor = std::clamp(int_setting("WWW_CURSOR", MCURSOR), 0, MCURSOR);
}

void read_session_settings(Settings& s) {
  s.isolation = env_get("WWW_ISOLATION");
  if (s.isolation.size() > MAX_ISOLATION) s.isolation.resize(MAX_ISOLATION);
  std::string oem = env_get("WWW_ANSITOOEM");
  // Only the first character counts: "10" turns it on, "yes" does not.
  s.ansitooem = !oem.empty() && oem[0] == '1';
  s.dateformat = env_get("WWW_DATEFORMAT");
  if (s.dateformat.empty()) s.dateformat = "dmy";
  if (s.dateformat.size() > MAX_DATEFORMAT) s.dateformat.resize(MAX_DATEFORMAT);
}

void choose_companion(Settings& s) {
  if (s.tipobd == DB400) {
    if (!env_get("WWW_DSN").empty() || !env_get("WWW_DSNE").empty())
      s.tipobd1 = s.companion = ODBC;
    else if (!env_get("WWW_SERVIDOR").empty())
      s.tipobd1 = s.companion = SQLSERVER;
  }
  const std::string link = env_get("WWW_TIPOBD1");
  if (link == "AS400" || link == "DB400") s.tipobd1 = DB400;
}

bool desarrollo() {
  return leading_number(env_get("WWW_DESARROLLO")) == 1;
}

}  // namespace ketu
