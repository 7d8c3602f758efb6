/*
 * Builds a connection string from environment settings, opens one ODBC connection with it and
 * takes it down again. odbc_logon fills an OdbcLogon step by step; a failure after the environment
 * exists records its reason and goes through odbc_logoff, which frees just what the structure
 * holds. The status module is told of an opening only once autocommit is off, and of a closing
 * only for a connection stored in the structure.
 */
#include "db/oracle/oci/logon.h"

#include <sqlext.h>

#include <string_view>

#include "db/odbc/api.h"
#include "module/status.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

namespace {

// An attribute value as the driver manager reads it back: braced when a plain copy
// would end the attribute (;), start a braced value ({ }) or make a new one (=).
std::string attribute_value(std::string_view value) {
  if (value.find_first_of(";{}=") == std::string_view::npos) return std::string(value);
  // For example, a;b}c becomes {a;b}}c}: the doubled brace stands for one inside the value, the
  // single one ends it.
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::string first_diagnostic(SQLSMALLINT type, SQLHANDLE handle, int& native) {
  DiagRecord d = diagnostic(type, handle, 1);
  if (!odbc_ok(d.rc)) return {};
  // A native code of 0 becomes -1, so a failed logon never looks like the 0 of a successful one.
  native = d.native != 0 ? static_cast<int>(d.native) : -1;
  return d.state + " " + d.message;
}

}  // namespace

OracleLogon oracle_logon_settings() {
  return {.user = std::string(trim_right_blanks(env_get("WWW_NOMBREBD"))),
          .password = env_get("WWW_PASSWD"),
          .tns = std::string(trim_right_blanks(env_get("WWW_TNS")))};
}

std::string oracle_connect_string(const OracleLogon& logon, bool with_password) {
  std::string out =
      logon.tns.find('=') != std::string::npos ? logon.tns : "DSN=" + attribute_value(logon.tns);
  // A whole connection string may lack its final semicolon; without one UID would run into its
  // last attribute.
  if (!out.empty() && out.back() != ';') out += ';';
  out += "UID=" + attribute_value(logon.user) + ";";
  out += "PWD=" + (with_password ? attribute_value(logon.password) : std::string("xxxxx")) + ";";
  return out;
}

OdbcLogon odbc_logon(const OracleLogon& logon) {
  OdbcLogon l;
  l.native = -1;
  if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &l.env))) {
    l.env = SQL_NULL_HENV;
    l.reason = "the driver manager has no environment to give";
    return l;
  }
  // The driver manager must know the ODBC version before it allocates a connection on this
  // environment.
  SQLSetEnvAttr(l.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_DBC, l.env, &dbc))) {
    l.reason = first_diagnostic(SQL_HANDLE_ENV, l.env, l.native);
    odbc_logoff(l);
    return l;
  }
  const std::string dsn = oracle_connect_string(logon);
  prepare_sqlite_for_threads(dsn);
  SQLCHAR out[1024];
  SQLSMALLINT out_length = 0;
  SQLRETURN rc =
      SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn.c_str())),
                       SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
  if (odbc_ok(rc))
    rc = SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!odbc_ok(rc)) {
    l.reason = first_diagnostic(SQL_HANDLE_DBC, dbc, l.native);
    if (l.reason.empty()) l.reason = strprintf("SQLDriverConnect answered %d", rc);
    // Also reached when the connection opened but autocommit stayed on. The handle is still local
    // here, so it is freed by hand, after the diagnostic has been read from it; odbc_logoff then
    // frees just the environment and reports no closing.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    odbc_logoff(l);
    return l;
  }
  l.dbc = dbc;
  l.native = 0;
  status_connection_opened(Product::oracle);
  SQLCHAR name[128] = "";
  SQLSMALLINT length = 0;
  if (odbc_ok(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
    l.dbms_name = reinterpret_cast<const char*>(name);
  return l;
}

void odbc_logoff(OdbcLogon& l) {
  if (l.dbc != SQL_NULL_HDBC) {
    // A disconnect is refused while a transaction is open, so uncommitted work is rolled back
    // first.
    SQLEndTran(SQL_HANDLE_DBC, l.dbc, SQL_ROLLBACK);
    SQLDisconnect(l.dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, l.dbc);
    l.dbc = SQL_NULL_HDBC;
    status_connection_closed(Product::oracle);
  }
  if (l.env != SQL_NULL_HENV) {
    SQLFreeHandle(SQL_HANDLE_ENV, l.env);
    l.env = SQL_NULL_HENV;
  }
}

}  // namespace ketu
