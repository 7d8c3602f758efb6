// What the rest of the module and the tools use of the ODBC layer: its operations
// table, the trial connection of the doctor and the settings it reads. It names no
// ODBC type: the handles live in db/odbc/odbc.h, which only the ODBC folders include.
#pragma once

#include <cstddef>
#include <string>

#include "db/product.h"

namespace ketu {

extern const ProductLayer odbc_layer;

// The connection string of the per-cursor mode: WWW_DSNE with every "PWD=X;" given
// the decoded WWW_PASSWDE, or WWW_DSN when WWW_DSNE is empty.
std::string per_cursor_dsn();

// A trial connection, made with the options of the start-up connection (per_cursor:
// those of a cursor's own connection) and dropped at once; for the doctor. message is
// the driver's first diagnostic record, as the driver wrote it.
struct OdbcTrial {
  bool ok = false;
  std::string state, message;
  long native = 0;
};
OdbcTrial try_odbc_connection(const std::string& dsn, bool per_cursor);

// The entries a connection may keep prepared: KETU_STATEMENT_CACHE, default 32, 0 = none.
size_t statement_cache_capacity();

}  // namespace ketu
