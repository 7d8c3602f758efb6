#include "module/module_info.h"

#include <sybdb.h>

#include <optional>
#include <utility>

#include "module/config_files.h"
#include "module/db_types.h"
#include "module/process.h"
#include "module/startup.h"
#include "module/version.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

#ifndef KETU_UNIXODBC_VERSION
#define KETU_UNIXODBC_VERSION "unknown"
#endif

namespace ketu {

std::string product_name(int tipobd) {
  switch (tipobd) {
    case SQLSERVER: return "SQLSERVER";
    case ORACLE: return "ORACLE";
    case MYSQL: return "MYSQL";
    case DB400: return "AS400";
    case ODBC: return "ODBC";
    case ODBC_DB2: return "ODBC_DB2";
    case ODBC_PROGRESS: return "ODBC_PROGRESS";
    case ODBC_ACCESS: return "ODBC_ACCESS";
    case ODBC_ORACLE: return "ODBC_ORACLE";
    default: return "none";
  }
}

std::vector<InfoRow> build_info_rows() {
  const char* freetds = dbversion();
  return {
      {"Version", KETU_VERSION},
      {"FreeTDS DB-Library", freetds ? freetds : "unknown"},
      {"unixODBC (built with)", KETU_UNIXODBC_VERSION},
  };
}

namespace {

// What start-up will take for NAME, without running it: entorno.ini's line wins over
// the environment, as start-up copies the file into it. Empty source when unset.
std::pair<std::string, std::string> setting_before_startup(const std::string& root,
                                                           std::string_view name) {
  std::optional<std::string> from_file;
  for_each_config_line(join_path(join_path(root, "config"), "entorno.ini"),
                       [&](std::string_view line) {
                         if (auto var = parse_entorno_line(line); var && var->name == name)
                           from_file = var->value;
                         return true;
                       });
  if (from_file) return {*from_file, "entorno.ini"};
  std::string value = env_get(std::string(name));
  return {value, value.empty() ? "" : "environment"};
}

}  // namespace

std::vector<InfoRow> process_info_rows(Process& p, const char* moment) {
  std::vector<InfoRow> rows;
  rows.push_back({"Start-up", moment});
  if (!started()) {
    const std::string root = read_root();
    rows.push_back({"Root", root + " (from the settings; start-up has not run)"});
    const auto [tipobd, source] = setting_before_startup(root, "WWW_TIPOBD");
    rows.push_back({"Product", product_name(tipo_from_name(tipobd)) +
                                   (tipobd.empty() ? " (WWW_TIPOBD unset)" : " (" + source + ")")});
    return rows;
  }
  const Settings& s = p.settings;
  const int level = p.io_test();
  rows.push_back({"Root", p.trace.root()});
  rows.push_back({"Trace level (WWW_TEST)",
                  strprintf("%d%s", level,
                            level == 1 ? " (full trace)" : level == 2 ? " (session logs)" : "")});
  std::string product = product_name(s.tipobd);
  if (s.tipobd1 != NONE) product += " + " + product_name(s.tipobd1);
  rows.push_back({"Product", product});
  rows.push_back({"Process number", p.iproces > 0 ? strprintf("%d of 1-99 (pid %d)", p.iproces,
                                                              static_cast<int>(p.pid))
                                                  : std::string("none")});
  int slots = 0;
  for (int i = 1; i <= s.nglobal; ++i) slots += p.general[i].used.load() != 0;
  rows.push_back({"Session slots in use", strprintf("%d of %d", slots, s.nglobal)});
  int cursors = 0;
  for (int i = 1; i < s.ncursor; ++i) cursors += p.cursor[i].usado.load() != 0;
  rows.push_back({"Cursors in use", strprintf("%d of %d", cursors, s.ncursor > 0 ? s.ncursor - 1 : 0)});
  return rows;
}

}  // namespace ketu
