/*
 * Gives cursors their ODBC connections and statements in two modes: settings.tipodbc 2 keeps an
 * environment and a connection per cursor number, other values put the statements on one shared
 * connection. abrir_bd_odbc must run first, as it fills the process's OdbcConnections. cursor_odbc
 * then puts a statement in the cursor's work area and sends the session statements,
 * describe_odbc_cursor binds the result columns into that area, and close_cursor_odbc lets the
 * handles go. With icerrarcur 1 a per-cursor connection lives only from opening to close.
 * Statement errors end up in the work area through Obtener_odbc_error.
 */
#include "db/odbc.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "db/cursor_table.h"
#include "db/password.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "session/variables.h"

namespace ketu {
namespace {

// SQL_SUCCESS_WITH_INFO counts as success: the call did its work and left diagnostic records
// beside it.
bool odbc_ok(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
// Only feeds the %ld of the traces; a null handle shows as 0.
long handle_value(void* h) {
  return static_cast<long>(reinterpret_cast<intptr_t>(h));
}

// Made on first use, so after forget_inherited_connections the next call starts an empty set.
OdbcConnections& connections(Process& p) {
  if (!p.odbc) p.odbc = std::make_unique<OdbcConnections>();
  return *p.odbc;
}

SQLHENV new_environment() {
  SQLHENV env = SQL_NULL_HENV;
  if (!odbc_ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return SQL_NULL_HENV;
  // The version must be set before a connection is allocated on the environment; without it the
  // driver manager refuses the allocation as a sequence error.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return env;
}

// Allocates a connection with its options and connects it; rc is the connect result.
SQLRETURN connect(SQLHENV env, SQLHDBC& dbc, const std::string& dsn, SQLULEN login_timeout,
                  bool async_off) {
  // Nulled first so that callers can tell a failed allocation (still null) from a failed connect,
  // which leaves a handle to read diagnostics from and to free.
  dbc = SQL_NULL_HDBC;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!odbc_ok(rc)) return rc;
  // Integer attributes travel in the pointer argument itself, hence the casts; the timeout is in
  // seconds.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(login_timeout), 0);
  SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER),
                    0);
  // With asynchronous execution off, statement calls return when finished and never with
  // SQL_STILL_EXECUTING, which odbc_ok would take for a failure.
  if (async_off)
    SQLSetConnectAttr(dbc, SQL_ATTR_ASYNC_ENABLE,
                      reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0);
  SQLCHAR out[512];
  SQLSMALLINT out_length = 0;
  // NOPROMPT makes an incomplete string fail instead of opening a dialog. The completed string the
  // driver writes to out is not used.
  return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn.c_str())),
                          SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
}

// Returns the result code of the read, not the isolation level, which is dropped.
SQLRETURN isolation_attribute(SQLHDBC dbc) {
  SQLUINTEGER isolation = 0;
  return SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &isolation, sizeof isolation, nullptr);
}

// One diagnostic record. rc says whether it was there: SQL_NO_DATA past the last one, and then the
// texts are empty.
struct DiagRecord {
  SQLRETURN rc;
  std::string state, message;
  SQLINTEGER native = 0;
};

// Records count from 1. The state is five characters and a NUL, and zeroed buffers make a failed
// read give empty strings. A message too long for its buffer is cut and still counts as read.
DiagRecord diagnostic(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT number) {
  SQLCHAR state[6] = {0};
  SQLCHAR message[5120] = {0};
  SQLSMALLINT length = 0;
  DiagRecord r;
  r.rc = SQLGetDiagRec(type, handle, number, state, &r.native, message, sizeof message, &length);
  r.state = reinterpret_cast<char*>(state);
  r.message = reinterpret_cast<char*>(message);
  return r;
}

// A value as a connection string must carry it: in braces, a brace inside doubled, when
// it holds what would end its entry early (";") or be read as braces or trimmed.
std::string connection_string_value(const std::string& value) {
  const bool plain = value.find_first_of(";{}") == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    // Only the closing brace is doubled, since a single one would end the value: a;b becomes {a;b}
    // and a}b becomes {a}}b}.
    if (c == '}') out += '}';
  }
  return out + "}";
}

}  // namespace

// Builds the per-cursor connection string from the template WWW_DSNE, putting the deciphered
// password at every PWD=X; in it. With password p;q, DSN=a;PWD=X;DATABASE=b becomes
// DSN=a;PWD={p;q};DATABASE=b. Without a template, WWW_DSN is used unchanged.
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
    // The search moves on in the template and not in the output, so a password that holds the
    // placeholder text is not replaced again.
    from = at + placeholder.size();
  }
  out.append(dsne, from, std::string::npos);
  return out;
}

// Connects once and disconnects, leaving the process's own connections alone and handing back the
// outcome instead of tracing it. per_cursor picks the options cursor_odbc connects with (20
// seconds, asynchronous off); otherwise those of the single connection (5 seconds) apply.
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
  // Read even after success, because a connect with warnings leaves records too, and before
  // SQLDisconnect, which would clear them.
  if (dbc) {
    DiagRecord d = diagnostic(SQL_HANDLE_DBC, dbc, 1);
    if (odbc_ok(d.rc)) {
      trial.state = d.state;
      trial.message = d.message;
      trial.native = d.native;
    }
    // The order is fixed: a connected handle cannot be freed, nor an environment that still has a
    // connection allocated.
    if (trial.ok) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  } else {
    trial.message = "SQLAllocHandle (connection) failed";
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return trial;
}

// In the single mode a second call returns at once through abierto_odbc, and a failed connect goes
// to fatal_trace. In the per-cursor mode a failed connect is traced, leaves a null entry, and the
// loop goes on with the next cursor.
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
    const std::string dsn = env_get("WWW_DSN");
    // The string may carry a password, so the traces get this masked copy and only the driver gets
    // the real one.
    const std::string shown = mask_connection_string(dsn);
    c.henv = new_environment();
    if (!c.henv)
      p.trace.fatal_trace(strprintf("abrir_bd_odbc. Error SQLAllocEnv dsn=[%s]\n", shown.c_str()));
    SQLRETURN rc = connect(c.henv, c.hdbc, dsn, 5, false);
    if (c.hdbc == SQL_NULL_HDBC)
      p.trace.fatal_trace(
          strprintf("abrir_bd_odbc. Error SQLAllocConnect dsn=[%s]\n", shown.c_str()));
    if (!odbc_ok(rc)) {
      DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.hdbc, 1);
      if (odbc_ok(d.rc))
        p.trace.always(strprintf("abrir_bd_odbc. error %s=%s\n", d.state.c_str(),
                                 mask_connection_string(d.message).c_str()));
      p.trace.fatal_trace(
          strprintf("abrir_bd_odbc. SQLDriverConnect error  dsn=[%s] rc=%d\n", shown.c_str(), rc));
    }
    p.trace.always(strprintf("abrir_bd_odbc. SQLDriverConnect ok  dsn=[%s] rc=%d\n", shown.c_str(),
                             isolation_attribute(c.hdbc)));
    return;
  }
  // cursor_odbc connects with this same stored string, of which at most the first 511 bytes are
  // kept.
  c.gdsn = per_cursor_dsn();
  if (c.gdsn.size() > 511) c.gdsn.resize(511);
  const std::string shown = mask_connection_string(c.gdsn);
  // One entry more than the possible cursors lets the cursor number be the index: 200 possible
  // cursors give entries 0 to 200.
  c.genv.assign(possible + 1, SQL_NULL_HENV);
  c.ghdbc.assign(possible + 1, SQL_NULL_HDBC);
  for (int i = 0; i <= possible; ++i) {
    c.genv[i] = new_environment();
    // Any value but 0 prepares only the environments here; with 1, cursor_odbc connects at each
    // opening.
    if (s.icerrarcur != 0) continue;
    SQLRETURN rc = connect(c.genv[i], c.ghdbc[i], c.gdsn, 5, true);
    SQLRETURN shown_rc;
    if (odbc_ok(rc)) {
      shown_rc = isolation_attribute(c.ghdbc[i]);
    } else {
      DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[i], 1);
      shown_rc = d.rc;
      if (odbc_ok(d.rc))
        p.trace.always(strprintf("abrir_bd_odbc. error %s=%s\n", d.state.c_str(),
                                 mask_connection_string(d.message).c_str()));
      // A failed connect still leaves an allocated handle. Freed and nulled, it makes cursor_odbc
      // give the cursor no statement instead of trying one on an unconnected handle.
      if (c.ghdbc[i]) SQLFreeHandle(SQL_HANDLE_DBC, c.ghdbc[i]);
      c.ghdbc[i] = SQL_NULL_HDBC;
    }
    p.trace.always(strprintf("abrir_bd_odbc. [%d] SQLDriverConnect ok  dsn=[%s] rc=%d\n", i,
                             shown.c_str(), shown_rc));
  }
}

// Gathers the statement's diagnostic records into the area: the text in serror, the first non-zero
// native code in error. It must run before any other call on that statement, since the next call
// clears the records.
void Obtener_odbc_error(Process& p, int igene, int icursor, const char* call) {
  WorkArea* a = p.cursor[icursor].area;
  a->error = 0;
  std::string serror = strprintf("Error: %s\n", call);
  const std::string request_uri = busca_post(p, igene, "REQUEST_URI");
  for (SQLSMALLINT n = 1;; ++n) {
    DiagRecord d = diagnostic(SQL_HANDLE_STMT, a->hstmt, n);
    if (!odbc_ok(d.rc)) break;
    // Skipped before error is set, so a record with this code reaches neither the text nor the log
    // and cannot become the cursor's error.
    if (d.native == 3621) continue;
    if (d.native != 0 && a->error == 0) a->error = d.native;
    std::string line = strprintf("nativo=(%d) estado=(%s) error=(%s)\n", static_cast<int>(d.native),
                                 d.state.c_str(), d.message.c_str());
    // A line that does not fit is left out whole, though a shorter later one may still go in. The
    // strict comparison leaves room for the NUL that memcpy copies.
    if (serror.size() + line.size() < MAX_SERROR) serror += line;
    // A record without a native code ends the walk: its text is kept, but it is not written to the
    // error log.
    if (d.native == 0) break;
    std::string lines;
    if (icursor != 0) lines = strprintf("sql: %s\n", a->ssql);
    lines += line;
    p.trace.error_log_entry(lines, request_uri);
  }
  // A failed call must never read as success to a page that checks $daxrc.
  if (a->error == 0) a->error = -1;
  std::memcpy(a->serror, serror.c_str(), serror.size() + 1);
  slot_log1f(p, igene, "Obtener_odbc_error: error: %d   texto: %s\n", a->error, a->serror);
}

// The copy in ssql is made first because Obtener_odbc_error logs the statement from there; it is
// cut to the buffer, while the driver gets the full text. A failure is recorded in the area and
// does not stop the statements that follow.
void run_session_statement(Process& p, int igene, int icursor, const std::string& sql) {
  WorkArea* a = p.cursor[icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  SQLRETURN rc =
      SQLExecDirect(a->hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
  // SQL_NO_DATA is no failure: the statement ran and touched no row.
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    Obtener_odbc_error(p, igene, icursor, "SQLExecDirect");
  }
  // Closes a possible result set, which would make the next execution on this handle fail. It
  // follows the error reading because it clears the diagnostics.
  SQLFreeStmt(a->hstmt, SQL_CLOSE);
  slot_log1f(p, igene, "cursor_odbc. ejecuta rc=%d [%s]\n", rc, sql.c_str());
}

namespace {

// Closes and frees a statement handle; returns the result of the free.
SQLRETURN free_statement(SQLHSTMT& stmt) {
  // Its result is ignored, as it reports an error whenever no result set is open.
  SQLCloseCursor(stmt);
  SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  stmt = SQL_NULL_HSTMT;
  return rc;
}

// A statement on the single connection: a spare one when there is one.
SQLRETURN take_statement(OdbcConnections& c, SQLHSTMT& stmt) {
  {
    // The lock covers only the list; it is released before the driver is asked for a new
    // statement.
    std::lock_guard guard(c.spare_lock);
    if (!c.spare_statements.empty()) {
      stmt = c.spare_statements.back();
      c.spare_statements.pop_back();
      return SQL_SUCCESS;
    }
  }
  return c.hdbc ? SQLAllocHandle(SQL_HANDLE_STMT, c.hdbc, &stmt) : SQL_INVALID_HANDLE;
}

// The two results stay apart because drop_per_cursor_handles traces each one.
struct Disconnected {
  SQLRETURN disconnect, free;
};

// Disconnects a connection (rolling back a transaction that keeps it from closing)
// and frees it.
Disconnected disconnect_and_free(SQLHDBC& dbc) {
  Disconnected r;
  r.disconnect = SQLDisconnect(dbc);
  // SQLDisconnect fails while a transaction is open, so uncommitted work is rolled back and the
  // disconnect tried again; the second result is the one reported.
  if (r.disconnect == SQL_ERROR) {
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    r.disconnect = SQLDisconnect(dbc);
  }
  r.free = SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  dbc = SQL_NULL_HDBC;
  return r;
}

// Drops the per-cursor statement and connection of an entry before it connects anew.
void drop_per_cursor_handles(Process& p, int igene, int icursor) {
  OdbcConnections& c = connections(p);
  WorkArea* a = p.cursor[icursor].area;
  // The statement goes first: disconnecting frees the connection's statements, and the area would
  // keep a handle that no longer exists. The number for the trace is taken beforehand because
  // freeing nulls the handle.
  if (a && a->hstmt) {
    const long shown = handle_value(a->hstmt);
    SQLRETURN rc = free_statement(a->hstmt);
    slot_log1f(p, igene,
               odbc_ok(rc) ? "cursor_odbc. liberar hstmt (%ld) rc=%d\n"
                           : "cursor_odbc. error al liberar hstmt (%ld) rc=%d\n",
               shown, rc);
  }
  if (icursor < static_cast<int>(c.ghdbc.size()) && c.ghdbc[icursor]) {
    const long shown = handle_value(c.ghdbc[icursor]);
    Disconnected rc = disconnect_and_free(c.ghdbc[icursor]);
    slot_log1f(p, igene,
               odbc_ok(rc.disconnect) ? "cursor_odbc. SQLDisconnect (%ld) rc=%d\n"
                                      : "cursor_odbc. error al SQLDisconnect (%ld) rc=%d\n",
               shown, rc.disconnect);
    slot_log1f(p, igene,
               odbc_ok(rc.free) ? "cursor_odbc. SQLFreeConnect (%ld) rc=%d\n"
                                : "cursor_odbc. error al SQLFreeConnect (%ld) rc=%d\n",
               shown, rc.free);
  }
}

}  // namespace

// The entry must already have its work area. When no statement can be had, hstmt stays null; a
// session statement sent then returns SQL_INVALID_HANDLE, and the area ends with error -1.
void cursor_odbc(Process& p, int igene, int icursor, const std::string& nombrebd) {
  OdbcConnections& c = connections(p);
  const Settings& s = p.settings;
  WorkArea* a = p.cursor[icursor].area;
  const bool per_cursor = s.tipodbc == 2;
  SQLHDBC dbc = c.hdbc;
  if (per_cursor) {
    // A cursor number above the start-up size grows both arrays together: with 201 entries, cursor
    // 250 makes them 251.
    if (icursor >= static_cast<int>(c.ghdbc.size())) {
      c.genv.resize(icursor + 1, SQL_NULL_HENV);
      c.ghdbc.resize(icursor + 1, SQL_NULL_HDBC);
    }
    slot_log1f(p, igene, "cursor_odbc. hstmt=(%ld) ghdbc=(%ld)\n", handle_value(a->hstmt),
               handle_value(c.ghdbc[icursor]));
    if (s.icerrarcur == 1) {
      drop_per_cursor_handles(p, igene, icursor);
      // The environment outlives the connection and is made only if the entry has none, so
      // reopening replaces just the connection.
      if (!c.genv[icursor]) c.genv[icursor] = new_environment();
      SQLRETURN rc = connect(c.genv[icursor], c.ghdbc[icursor], c.gdsn, 20, true);
      slot_log1f(p, igene, "cursor_odbc. nuevo handle (%ld)\n", handle_value(c.ghdbc[icursor]));
      slot_log1(p, igene, "cursor_odbc. Activa asincrono\n");
      if (!odbc_ok(rc)) {
        DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[icursor], 1);
        if (odbc_ok(d.rc))
          slot_log1f(p, igene, "%s=%s\n", d.state.c_str(),
                     mask_connection_string(d.message).c_str());
        const std::string line =
            strprintf("cursor_odbc. error al SQLDriverConnect (%ld) rc=%d  gdsn=[%s]\n",
                      handle_value(c.ghdbc[icursor]), rc, mask_connection_string(c.gdsn).c_str());
        slot_log1(p, igene, line);
        // A cursor that cannot connect is not left half open: the process is ended with the traced
        // line.
        end_process(line);
      }
    }
    dbc = c.ghdbc[icursor];
  } else {
    a->hstmt = SQL_NULL_HSTMT;  // a handle of an earlier opening was freed at its release
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLRETURN rc = per_cursor
                     ? (dbc ? SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt) : SQL_INVALID_HANDLE)
                     : take_statement(c, stmt);
  a->hstmt = odbc_ok(rc) ? stmt : SQL_NULL_HSTMT;
  slot_log1f(p, igene, "cursor_odbc. crea (%d) rc=%d  hstmt=(%ld)\n", icursor, rc,
             handle_value(a->hstmt));
  auto run = [&](const std::string& sql) { run_session_statement(p, igene, icursor, sql); };
  // The session statements are the product's own: sent anywhere else they only fail.
  if (s.origen == SQLSERVER) {
    if (!nombrebd.empty()) run("use " + nombrebd);
    if (!s.dateformat.empty()) run("set dateformat " + s.dateformat);
  } else if (s.origen == ORACLE) {
    // Columns are fetched as text, so the session fixes the decimal point and the date layout that
    // text will have.
    run("alter session set NLS_NUMERIC_CHARACTERS='.,'");
    run("alter session set NLS_DATE_FORMAT = 'dd-mm-yyyy hh24:mi'");
    // The two settings work together: linguistic comparison makes conditions follow nls_sort, and
    // binary_ai ignores case and accents.
    run("alter session set nls_sort=binary_ai");
    run("alter session set nls_comp=linguistic");
    // Run last, so it can override the settings above.
    std::string nls = env_get("WWW_ORA_NLS");
    if (!nls.empty()) run(nls);
  }
}

// With any icerrarcur but 1 the handles stay as they are. In the single mode ghdbc has no entry to
// disconnect, so only the statement is let go.
void close_cursor_odbc(Process& p, int igene, int icursor) {
  if (p.settings.icerrarcur != 1) return;
  WorkArea* a = p.cursor[icursor].area;
  slot_log1(p, igene, "liberar_cursor. sqlfreestmt\n");
  if (a && a->hstmt) drop_cursor_statement(p, a->hstmt);
  OdbcConnections& c = connections(p);
  if (icursor < static_cast<int>(c.ghdbc.size()) && c.ghdbc[icursor]) {
    slot_log1(p, igene, "liberar_cursor. sqldisconnect\n");
    slot_log1(p, igene, "liberar_cursor. freeconnect\n");
    disconnect_and_free(c.ghdbc[icursor]);
  }
}

void drop_cursor_statement(Process& p, SQLHSTMT& stmt) {
  if (!stmt) return;
  OdbcConnections& c = connections(p);
  // A statement of the shared connection is cleaned and kept for take_statement. Unbinding matters
  // most: its column buffers lie in the old work area, and a later fetch would write there.
  if (p.settings.tipodbc != 2) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    std::lock_guard guard(c.spare_lock);
    if (c.spare_statements.size() < OdbcConnections::MAX_SPARE_STATEMENTS) {
      c.spare_statements.push_back(stmt);
      stmt = SQL_NULL_HSTMT;
      return;
    }
  }
  // Reached in the per-cursor mode, or when the spare list is full.
  free_statement(stmt);
}

// Fills sql_def from the result's columns and binds them, so it needs ncol set and must run before
// the first fetch.
bool describe_odbc_cursor(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  if (a->ncol > MDEF) {
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror,
                  "Superado numero maximo MDEF ODBC (%d columnas, maximo %d)\n", a->ncol, MDEF);
    // Zeroed so that code walking the columns finds none, instead of going past the end of
    // sql_def.
    a->ncol = 0;
    return false;
  }
  // ODBC counts columns from 1 and sql_def from 0. The max turns a negative count into no columns;
  // converted directly, -1 would become 65535.
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(std::max<int16_t>(a->ncol, 0)); ++i) {
    ColumnEntry& col = a->sql_def[i - 1];
    auto attribute = [&](SQLUSMALLINT field) {
      // Starts at 0, so an attribute the driver does not supply reads as 0.
      SQLLEN value = 0;
      SQLColAttribute(a->hstmt, i, field, nullptr, 0, nullptr, &value);
      return value;
    };
    SQLSMALLINT name_length = 0;
    col.nombre[0] = '\0';
    SQLColAttribute(a->hstmt, i, SQL_DESC_NAME, col.nombre, sizeof col.nombre, &name_length,
                    nullptr);
    // Holds the name's length only for a moment, as both paths below overwrite it; name_length
    // keeps what really stands in the buffer.
    col.dsize = name_length;
    col.name_length = static_cast<int32_t>(strnlen(col.nombre, sizeof col.nombre));
    col.dbtype = static_cast<int32_t>(attribute(SQL_DESC_CONCISE_TYPE));
    col.precision = static_cast<int32_t>(attribute(SQL_COLUMN_LENGTH));
    col.odbc_scale = static_cast<int32_t>(attribute(SQL_COLUMN_SCALE));
    col.odbc_precision = static_cast<int32_t>(attribute(SQL_COLUMN_PRECISION));
    col.valor[0] = '\0';
    col.bound_length = 0;
    if (col.dbtype == SQL_LONGVARBINARY) {
      col.dsize = 5000;
      continue;  // shown as "[grafico]", never bound
    }
    const bool long_or_binary =
        col.dbtype == SQL_LONGVARCHAR || col.dbtype == SQL_BINARY || col.dbtype == SQL_VARBINARY;
    // The extra byte in the bound length is for the NUL: a display size of 10 binds 11 bytes.
    col.dsize = long_or_binary ? 5000 : attribute(SQL_DESC_DISPLAY_SIZE);
    // Bound at the declared size, not the whole value buffer: some drivers fill a bound
    // buffer to its end on every row. A longer value is read again whole at the fetch;
    // a size the driver does not know gets the whole buffer.
    col.bound_length = col.dsize > 0 && col.dsize < MAX_ITEM_BUFFER_SIZE
                           ? static_cast<int32_t>(col.dsize + 1)
                           : MAX_ITEM_BUFFER_SIZE;
    // From here dsize is the length indicator: each fetch overwrites the size with the value's
    // length or SQL_NULL_DATA. The entry must therefore stay in place while it is bound.
    SQLBindCol(a->hstmt, i, SQL_C_CHAR, col.valor, col.bound_length, &col.dsize);
  }
  return true;
}

// For a process that inherited its parent's handles, before it uses a cursor. The areas'
// statements belong to those same connections, so they are nulled without being freed; otherwise a
// later release would pass them to the driver.
void forget_inherited_connections(Process& p) {
  if (!p.odbc) return;
  p.odbc.release();  // deliberately not freed: the handles speak on the parent's sockets
  for (int i = 1; i < MCURSOR; ++i) {
    CursorEntry& e = p.cursor[i];
    if (e.area) e.area->hstmt = SQL_NULL_HSTMT;
  }
}

}  // namespace ketu
