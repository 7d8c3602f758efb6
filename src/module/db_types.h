// Database type codes shared by settings, start-up and routing.
#pragma once

#include <optional>
#include <string_view>

namespace ketu {

enum DbType : int {
  NONE = 0,
  SQLSERVER = 1,
  ORACLE = 2,
  MYSQL = 3,
  DB400 = 4,  // also "AS400"
  ODBC = 5,
  ODBC_DB2 = 6,
  ODBC_PROGRESS = 7,
  ODBC_ACCESS = 8,
  ODBC_ORACLE = 9,
};

// Exact, case-sensitive comparison with the type names; anything else gives 1.
int tipo_from_name(std::string_view name);
// The code of a type name, nullopt for a text that names no type (which then counts as 1).
std::optional<int> tipo_code(std::string_view name);

}  // namespace ketu
