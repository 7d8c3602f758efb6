// The ODBC helpers every user of the driver manager shares (the ODBC layer and the
// Oracle call layer on it): the checked result, diagnostics, environments and
// connections. No process state: each caller owns its handles.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace ketu {

// The work area keeps lengths and handles without the ODBC headers.
static_assert(std::is_same_v<SQLLEN, long>, "a column entry's dsize is an SQLLEN");
static_assert(std::is_same_v<SQLHSTMT, void*>, "a work area's hstmt is an SQLHSTMT");

inline bool odbc_ok(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
// A handle as the traces show it.
inline long handle_value(void* h) {
  return static_cast<long>(reinterpret_cast<intptr_t>(h));
}

// Before the first connection of a connection string that names an SQLite driver:
// SQLite's memory statistics, and the process-wide mutex they take on every allocation,
// are switched off (KETU_SQLITE_MEMSTATUS=1 keeps them).
void prepare_sqlite_for_threads(const std::string& dsn);

// Whether the calls on the Oracle call layer's logon dbc must be serialised:
// KETU_ODBC_SERIALIZE 1 or 0 when set, else by the driver's name.
bool calls_need_serializing(SQLHDBC dbc);

// A new environment for ODBC 3, or SQL_NULL_HENV.
SQLHENV new_environment();
// Allocates a connection with its options and connects it; the connect result.
SQLRETURN connect(SQLHENV env, SQLHDBC& dbc, const std::string& dsn, SQLULEN login_timeout,
                  bool async_off);
// The connection's isolation attribute, read as the start-up traces show it.
SQLRETURN isolation_attribute(SQLHDBC dbc);

struct DiagRecord {
  SQLRETURN rc;
  std::string state, message;
  SQLINTEGER native = 0;
};
DiagRecord diagnostic(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT number);

}  // namespace ketu
