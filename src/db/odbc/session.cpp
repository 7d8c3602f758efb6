// The ODBC side of the process: the start-up connection in its two modes (one
// connection for the process, or one per cursor number), the per-cursor connection
// string, the doctor's trial connection, and the forgetting of inherited handles.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/odbc/call.h"
#include "db/odbc/statement_cache.h"
#include "module/password.h"
#include "module/process.h"
#include "module/status.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {
namespace {

// A value as a connection string must carry it: in braces, a brace inside doubled, when
// it holds what would end its entry early (";") or be read as braces or trimmed.
std::string connection_string_value(const std::string& value) {
  const bool plain = value.find_first_of(";{}") == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return value;
  // A value of a;b} becomes {a;b}}}: the inner brace is doubled and the last one closes the value.
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

}  // namespace

std::string one_line(const std::string& message) {
  std::string flat;
  for (char ch : message) {
    const bool blank = ch == '\n' || ch == '\r' || ch == '\t';
    if (!blank)
      flat += ch;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

OdbcConnections& connections(Process& p) {
  if (!p.odbc) {
    p.odbc.reset(new OdbcConnections);
    p.odbc->kept.resize(MCURSOR + 1);
    p.odbc->on.resize(MCURSOR + 1);
  }
  return *p.odbc;
}

ConnectionCalls::ConnectionCalls(SharedConnection* conn) {
  if (conn && conn->serialized) lock_ = std::unique_lock(conn->call_lock);
}

SharedConnection* shared_connection_of(const OdbcConnections& c, int icursor) {
  return icursor >= 0 && static_cast<size_t>(icursor) < c.on.size() ? c.on[icursor].shared.get()
                                                                     : nullptr;
}

ConnectionCalls::ConnectionCalls(Process& p, int icursor)
    : ConnectionCalls(p.settings.tipodbc != 2 && p.odbc ? shared_connection_of(*p.odbc, icursor)
                                                        : nullptr) {}

SharedConnection::~SharedConnection() {
  for (SQLHSTMT stmt : spare_statements) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  cache.reset();  // its statements, before their connection goes
  if (dbc) {
    std::unique_lock<std::mutex> guard;
    if (connect_lock) guard = std::unique_lock(*connect_lock);
    if (SQLDisconnect(dbc) == SQL_ERROR) {
      SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
      SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    status_connection_closed(Product::odbc);
  }
  if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
}

SharedConnect connect_shared(OdbcConnections& c) {
  SharedConnect out;
  out.why.rc = SQL_NO_DATA;  // no diagnostic record unless the driver gave one
  auto conn = std::make_shared<SharedConnection>();
  conn->connect_lock = &c.connect_lock;
  conn->env = new_environment();
  if (!conn->env) {
    out.failed_call = "SQLAllocEnv";
    out.rc = SQL_ERROR;
    return out;
  }
  {
    std::lock_guard guard(c.connect_lock);
    out.rc = connect(conn->env, conn->dbc, c.dsn, 5, false);
  }
  if (!odbc_ok(out.rc)) {
    out.failed_call = conn->dbc ? "SQLDriverConnect" : "SQLAllocConnect";
    if (conn->dbc) {
      out.why = diagnostic(SQL_HANDLE_DBC, conn->dbc, 1);
      SQLFreeHandle(SQL_HANDLE_DBC, conn->dbc);
      conn->dbc = SQL_NULL_HDBC;
    }
    return out;
  }
  status_connection_opened(Product::odbc);
  conn->serialized = c.serialize_shared;
  conn->cache = std::make_unique<StatementCache>(statement_cache_capacity());
  out.conn = std::move(conn);
  return out;
}

// The environment setting wins over detection. A driver whose name cannot be read counts as one
// that needs the lock, the slower but careful choice.
bool calls_need_serializing(SQLHDBC dbc) {
  const std::string setting = env_get("KETU_ODBC_SERIALIZE");
  if (setting == "1") return true;
  if (setting == "0") return false;
  SQLCHAR name[256] = "";
  SQLSMALLINT length = 0;
  if (!odbc_ok(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &length))) return true;
  // psqlODBC guards each connection and statement with its own locks.
  return std::strncmp(reinterpret_cast<const char*>(name), "psqlodbc", 8) != 0;
}

SQLHENV new_environment() {
  SQLHENV env = SQL_NULL_HENV;
  if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return SQL_NULL_HENV;
  // The version must be declared before a connection can be allocated on the environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return env;
}

// Allocates a connection with its options and connects it; rc is the connect result.
SQLRETURN connect(SQLHENV env, SQLHDBC& dbc, const std::string& dsn, SQLULEN login_timeout,
                  bool async_off) {
  // Callers tell the two failures apart by dbc: null means the allocation failed, while a handle
  // with a bad result means the connect failed. In that second case the handle is left allocated,
  // so the caller can read its diagnostics and then has to free it.
  dbc = SQL_NULL_HDBC;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!odbc_ok(rc)) return rc;
  // Set before SQLDriverConnect, since the login timeout and the cursor library choice only count
  // while connecting.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(login_timeout), 0);
  SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER),
                    0);
  if (async_off)
    SQLSetConnectAttr(dbc, SQL_ATTR_ASYNC_ENABLE,
                      reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
  SQLCHAR out[512];
  SQLSMALLINT out_length = 0;
  return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn.c_str())),
                          SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
}

// Returns the result code of the read, not the isolation level; the callers log it as rc, as a
// small check that the new connection answers.
SQLRETURN isolation_attribute(SQLHDBC dbc) {
  SQLUINTEGER isolation = 0;
  return SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &isolation, sizeof isolation, nullptr);
}

// With WWW_DSNE holding "DSN=d;PWD=X;" and a decoded password of a;b, the result is
// "DSN=d;PWD={a;b};". The placeholder is matched exactly, case and closing semicolon included.
std::string per_cursor_dsn() {
  std::string dsne = env_get("WWW_DSNE");
  if (dsne.empty()) return env_get("WWW_DSN");
  const std::string password = connection_string_value(descifra_clave(env_get("WWW_PASSWDE")));
  const std::string placeholder = "PWD=X;";
  std::string out;
  size_t from = 0, at;
  while ((at = dsne.find(placeholder, from)) != std::string::npos) {
    out.append(dsne, from, at - from);
    out += "PWD=" + password + ";";
    // The search goes on in dsne past the placeholder, never in the text just inserted, so a
    // password that itself contains the placeholder is not expanded again.
    from = at + placeholder.size();
  }
  out.append(dsne, from, std::string::npos);
  return out;
}

OdbcTrial try_odbc_connection(const std::string& dsn, bool per_cursor) {
  OdbcTrial trial;
  SQLHENV env = new_environment();
  if (!env) {
    trial.message = "SQLAllocHandle (environment) failed";
    return trial;
  }
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLRETURN rc = connect(env, dbc, dsn, per_cursor ? 20 : 5, per_cursor);
  trial.ok = odbc_ok(rc);
  if (dbc) {
    // Read before the disconnect and the free, which would discard the records. A successful
    // connect may leave a record as well, so message can be filled while ok is true.
    DiagRecord d = diagnostic(SQL_HANDLE_DBC, dbc, 1);
    if (odbc_ok(d.rc)) {
      trial.state = d.state;
      trial.message = d.message;
      trial.native = d.native;
    }
    if (trial.ok) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  } else {
    trial.message = "SQLAllocHandle (connection) failed";
  }
  // The environment goes last: it cannot be freed while a connection is still allocated on it.
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return trial;
}

void abrir_bd_odbc(Process& p) {
  OdbcConnections& c = connections(p);
  const Settings& s = p.settings;
  const int possible = std::max(s.nglobal, s.ncursor);
  p.trace.always(
      strprintf("abrir_bd_odbc. Inicio conexion...cursores posibles %d ... abierto_odbc=%d "
                "www_tipo_odbc=%d\n",
                possible, c.abierto_odbc, s.tipodbc));
  if (c.abierto_odbc == 1) return;
  if (s.tipodbc != 2) {
    c.abierto_odbc = 1;
    c.dsn = env_get("WWW_DSN");
    // One thread at a time unless KETU_ODBC_SERIALIZE is 0, whatever the driver: psqlODBC
    // locks its connection for itself, but when the server ends the connection under
    // calls of several threads, the failing call drops what another thread's call is
    // reading and the driver crashes the process. Read once: a connection made again
    // keeps what start-up decided.
    c.serialize_shared = env_get("KETU_ODBC_SERIALIZE") != "0";
    const std::string shown = mask_connection_string(c.dsn);
    prepare_sqlite_for_threads(c.dsn);
    SharedConnect made = connect_shared(c);
    const DiagRecord& d = made.why;
    const SQLRETURN rc = made.rc;
    if (!made.conn && made.failed_call != std::string_view("SQLDriverConnect"))
      p.trace.fatal_trace(
          strprintf("abrir_bd_odbc. Error %s dsn=[%s]\n", made.failed_call, shown.c_str()));
    if (!made.conn) {
      // The driver's own reason ("Connection refused", a wrong password...) comes
      // first on the error stream, with the source it was given (masked).
      std::string cause = strprintf("abrir_bd_odbc. the ODBC connection failed: dsn=[%s]",
                                    shown.c_str());
      if (odbc_ok(d.rc)) {
        const std::string message = mask_connection_string(d.message);
        p.trace.always(
            strprintf("abrir_bd_odbc. error %s=%s\n", d.state.c_str(), message.c_str()));
        cause += strprintf(": %s %s", d.state.c_str(), one_line(message).c_str());
      }
      p.trace.fatal_trace(
          strprintf("abrir_bd_odbc. SQLDriverConnect error  dsn=[%s] rc=%d\n", shown.c_str(), rc),
          cause);
    }
    p.trace.always(strprintf("abrir_bd_odbc. SQLDriverConnect ok  dsn=[%s] rc=%d\n", shown.c_str(),
                             isolation_attribute(made.conn->dbc)));
    std::lock_guard guard(c.shared_lock);
    c.shared = std::move(made.conn);
    return;
  }
  c.gdsn = per_cursor_dsn();
  if (c.gdsn.size() > 511) c.gdsn.resize(511);
  const std::string shown = mask_connection_string(c.gdsn);
  prepare_sqlite_for_threads(c.gdsn);
  c.genv.assign(possible + 1, SQL_NULL_HENV);
  c.ghdbc.assign(possible + 1, SQL_NULL_HDBC);
  c.gstmt.assign(possible + 1, SQL_NULL_HSTMT);
  c.gcache.resize(possible + 1);
  for (int i = 0; i <= possible; ++i) {
    c.genv[i] = new_environment();
    if (s.icerrarcur != 0) continue;
    SQLRETURN rc = connect(c.genv[i], c.ghdbc[i], c.gdsn, 5, true);
    SQLRETURN shown_rc;
    if (odbc_ok(rc)) {
      status_connection_opened(Product::odbc);
      shown_rc = isolation_attribute(c.ghdbc[i]);
    } else {
      DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[i], 1);
      shown_rc = d.rc;
      if (odbc_ok(d.rc))
        p.trace.always(strprintf("abrir_bd_odbc. error %s=%s\n", d.state.c_str(),
                                 mask_connection_string(d.message).c_str()));
      if (c.ghdbc[i]) SQLFreeHandle(SQL_HANDLE_DBC, c.ghdbc[i]);
      c.ghdbc[i] = SQL_NULL_HDBC;
    }
    p.trace.always(strprintf("abrir_bd_odbc. [%d] SQLDriverConnect ok  dsn=[%s] rc=%d\n", i,
                             shown.c_str(), shown_rc));
  }
}

void forget_inherited_connections(Process& p) {
  if (!p.odbc) return;
  // After the release p.odbc is null, so the next call to connections starts the child with a
  // fresh object and abierto_odbc 0.
  p.odbc.release();  // deliberately not freed: the handles speak on the parent's sockets
  for (int i = 1; i < MCURSOR; ++i) {
    CursorEntry& e = p.cursor[i];
    // The areas keep their own copies of statement handles; once nulled, fetch_odbc and
    // odbc_first_row report an invalid handle instead of calling the driver on the parent's
    // statement.
    if (e.area) e.area->hstmt = SQL_NULL_HSTMT;
  }
}

}  // namespace ketu
