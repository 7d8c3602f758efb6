// The ODBC side of a cursor: its per-cursor connection when that mode is on, its
// statement handle, the session statements, and their release.
#include <cstring>

#include "db/database_name.h"
#include "db/odbc/call.h"
#include "db/routing.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

void run_session_statement(Process& p, int igene, int icursor, const std::string& sql) {
  WorkArea* a = p.cursor[icursor].area;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  note_session_statement(p, icursor, sql);
  SQLRETURN rc =
      SQLExecDirect(a->hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    Obtener_odbc_error(p, igene, icursor, "SQLExecDirect");
  }
  SQLFreeStmt(a->hstmt, SQL_CLOSE);
  slot_log1f(p, igene, "cursor_odbc. ejecuta rc=%d [%s]\n", rc, sql.c_str());
}

// Closes and frees a statement handle; returns the result of the free.
SQLRETURN free_statement(SQLHSTMT& stmt) {
  // Fails harmlessly when no result set is open, so only the result of the free counts.
  SQLCloseCursor(stmt);
  SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  stmt = SQL_NULL_HSTMT;
  return rc;
}

SQLRETURN take_statement(SharedConnection* conn, SQLHSTMT& stmt) {
  if (!conn) return SQL_INVALID_HANDLE;
  {
    std::lock_guard guard(conn->spare_lock);
    if (!conn->spare_statements.empty()) {
      stmt = conn->spare_statements.back();
      conn->spare_statements.pop_back();
      return SQL_SUCCESS;
    }
  }
  return SQLAllocHandle(SQL_HANDLE_STMT, conn->dbc, &stmt);
}

namespace {

// Kept apart for the two traces of drop_per_cursor_handles.
struct Disconnected {
  SQLRETURN disconnect, free;
};

// Disconnects a cursor's own connection (rolling back a transaction that keeps it from
// closing) and frees it, one thread at a time as connects are (the SQLite driver unloads
// libraries as it disconnects).
Disconnected disconnect_and_free(OdbcConnections& c, SQLHDBC& dbc) {
  std::lock_guard guard(c.connect_lock);
  Disconnected r;
  r.disconnect = SQLDisconnect(dbc);
  if (r.disconnect == SQL_ERROR) {
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    r.disconnect = SQLDisconnect(dbc);
  }
  r.free = SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  dbc = SQL_NULL_HDBC;
  status_connection_closed(Product::odbc);
  return r;
}

// The statements kept on a cursor number's own connection, freed before it disconnects.
void drop_per_cursor_cache(OdbcConnections& c, int icursor) {
  if (icursor < static_cast<int>(c.gcache.size())) c.gcache[icursor].reset();
}

}  // namespace

void drop_per_cursor_handles(Process& p, int igene, int icursor) {
  OdbcConnections& c = connections(p);
  WorkArea* a = p.cursor[icursor].area;
  give_back_kept_statement(p, icursor);
  drop_per_cursor_cache(c, icursor);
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
    Disconnected rc = disconnect_and_free(c, c.ghdbc[icursor]);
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

void run_opening_statements(Process& p, int igene, int icursor, const std::string& nombrebd) {
  const Settings& s = p.settings;
  auto run = [&](const std::string& sql) { run_session_statement(p, igene, icursor, sql); };
  switch (odbc_session_statements(s)) {
    case OdbcSessionStatements::sqlserver:
      if (!nombrebd.empty()) {
        if (auto use = use_database_statement(nombrebd)) {
          run(*use);
        } else {
          // Never sent: the name would be statement text. The cursor stays on the data
          // source's own database.
          WorkArea* wa = p.cursor[icursor].area;
          wa->error = -1;
          std::snprintf(wa->serror, sizeof wa->serror, "Nombre de base de datos no valido");
          slot_log_any(p, igene, "cursor_odbc. Nombre de base de datos no valido: no se cambia\n");
          sql_log_entry(p, igene, "cursor_odbc. Nombre de base de datos no valido: no se cambia\n");
        }
      }
      if (!s.dateformat.empty()) run("set dateformat " + s.dateformat);
      break;
    case OdbcSessionStatements::oracle: {
      run("alter session set NLS_NUMERIC_CHARACTERS='.,'");
      run("alter session set NLS_DATE_FORMAT = 'dd-mm-yyyy hh24:mi'");
      run("alter session set nls_sort=binary_ai");
      run("alter session set nls_comp=linguistic");
      std::string nls = env_get("WWW_ORA_NLS");
      if (!nls.empty()) run(nls);
      break;
    }
    case OdbcSessionStatements::none:
      break;
  }
}

void cursor_odbc(Process& p, int igene, int icursor, const std::string& nombrebd) {
  slot_log1(p, igene, "nuevo_cursor. antes wodbc30\n");
  slot_log1f(p, igene, "nuevo_cursor. dentro del wodbc30. icursor=(%d)\n", icursor);
  OdbcConnections& c = connections(p);
  const Settings& s = p.settings;
  WorkArea* a = p.cursor[icursor].area;
  const bool per_cursor = s.tipodbc == 2;
  OdbcConnections::CursorConnection& on = c.on[icursor];
  on.database = nombrebd;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (per_cursor) {
    if (icursor >= static_cast<int>(c.ghdbc.size())) {
      c.genv.resize(icursor + 1, SQL_NULL_HENV);
      c.ghdbc.resize(icursor + 1, SQL_NULL_HDBC);
    }
    slot_log1f(p, igene, "cursor_odbc. hstmt=(%ld) ghdbc=(%ld)\n", handle_value(a->hstmt),
               handle_value(c.ghdbc[icursor]));
    if (s.icerrarcur == 1) {
      drop_per_cursor_handles(p, igene, icursor);
      if (!c.genv[icursor]) c.genv[icursor] = new_environment();
      SQLRETURN rc;
      {
        std::lock_guard guard(c.connect_lock);
        rc = connect(c.genv[icursor], c.ghdbc[icursor], c.gdsn, 20, true);
      }
      slot_log1f(p, igene, "cursor_odbc. nuevo handle (%ld)\n", handle_value(c.ghdbc[icursor]));
      slot_log1(p, igene, "cursor_odbc. Activa asincrono\n");
      if (!odbc_ok(rc)) {
        // The database refused or was not there (restarting, its connections all taken):
        // this cursor goes without a connection, so its statements fail with
        // "Cursor sin conexion ODBC", and its next opening connects again. Ending the
        // process here would end every other session it serves.
        DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[icursor], 1);
        const std::string why =
            odbc_ok(d.rc) ? d.state + "=" + mask_connection_string(d.message) + "\n" : "";
        const std::string line =
            strprintf("cursor_odbc. error al SQLDriverConnect (%ld) rc=%d  gdsn=[%s]\n",
                      handle_value(c.ghdbc[icursor]), rc, mask_connection_string(c.gdsn).c_str());
        if (!why.empty()) slot_log1(p, igene, why);
        slot_log1(p, igene, line);
        sql_log_entry(p, igene, line + why);
        status_product_error(Product::odbc);
        if (c.ghdbc[icursor]) {
          std::lock_guard guard(c.connect_lock);
          SQLFreeHandle(SQL_HANDLE_DBC, c.ghdbc[icursor]);
          c.ghdbc[icursor] = SQL_NULL_HDBC;
        }
      } else {
        status_connection_opened(Product::odbc);
      }
    }
    // A kept connection that was lost is made again at the cursor's first statement.
    if (!on.lost) dbc = c.ghdbc[icursor];
  } else {
    a->hstmt = SQL_NULL_HSTMT;  // a handle of an earlier opening was freed at its release
    std::lock_guard guard(c.shared_lock);
    // A lost connection is made again at the cursor's first statement.
    if (c.shared && !c.shared->lost)
      on.shared = c.shared;
    else
      on.shared.reset();
  }
  ConnectionCalls calls(p, icursor);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLRETURN rc = SQL_SUCCESS;
  if (!per_cursor)
    rc = take_statement(on.shared.get(), stmt);
  else if (!dbc)
    rc = SQL_INVALID_HANDLE;
  else if (icursor < static_cast<int>(c.gstmt.size()) && c.gstmt[icursor])
    std::swap(stmt, c.gstmt[icursor]);
  else
    rc = dbc ? SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt) : SQL_INVALID_HANDLE;
  a->hstmt = odbc_ok(rc) ? stmt : SQL_NULL_HSTMT;
  slot_log1f(p, igene, "cursor_odbc. crea (%d) rc=%d  hstmt=(%ld)\n", icursor, rc,
             handle_value(a->hstmt));
  if (a->hstmt) run_opening_statements(p, igene, icursor, nombrebd);
}

void drop_cursor_statement(Process& p, int icursor, SQLHSTMT& stmt) {
  if (!stmt) return;
  OdbcConnections& c = connections(p);
  const Settings& s = p.settings;
  const bool shared = s.tipodbc != 2;
  if (shared) {
    // The cursor lets go of its connection too: a lost one is freed by the last of its
    // cursors.
    std::shared_ptr<SharedConnection> conn = std::move(c.on[icursor].shared);
    put_back_shared_statement(p, icursor, conn.get(), stmt);
    return;
  }
  ConnectionCalls calls(p, icursor);
  // A kept statement the cursor ran on goes back to its cache; stmt (the area's hstmt)
  // is then the cursor's own handle again.
  give_back_kept_statement(p, icursor);
  if (!stmt) return;
  const bool kept_connection = s.icerrarcur != 1 && icursor > 0 &&
                               icursor < static_cast<int>(c.gstmt.size()) && c.ghdbc[icursor] &&
                               !c.on[icursor].lost;
  // Only a statement that closed cleanly, with nothing left bound, serves a later opening.
  if (kept_connection && odbc_ok(SQLFreeStmt(stmt, SQL_CLOSE)) &&
      odbc_ok(SQLFreeStmt(stmt, SQL_UNBIND)) && odbc_ok(SQLFreeStmt(stmt, SQL_RESET_PARAMS)) &&
      !c.gstmt[icursor]) {
    std::swap(c.gstmt[icursor], stmt);
    return;
  }
  free_statement(stmt);
}

void put_back_shared_statement(Process& p, int icursor, SharedConnection* conn, SQLHSTMT& stmt) {
  ConnectionCalls calls(conn);
  // A kept statement the cursor ran on goes back to its cache; stmt (the area's hstmt)
  // is then the cursor's own handle again.
  give_back_kept_statement(p, icursor);
  if (!stmt) return;
  // Only a statement that closed cleanly, with nothing left bound, serves a later
  // opening, and only on a connection that is still in use.
  if (conn && !conn->lost && odbc_ok(SQLFreeStmt(stmt, SQL_CLOSE)) &&
      odbc_ok(SQLFreeStmt(stmt, SQL_UNBIND)) && odbc_ok(SQLFreeStmt(stmt, SQL_RESET_PARAMS))) {
    std::lock_guard guard(conn->spare_lock);
    if (conn->spare_statements.size() < SharedConnection::MAX_SPARE_STATEMENTS) {
      conn->spare_statements.push_back(stmt);
      stmt = SQL_NULL_HSTMT;
      return;
    }
  }
  free_statement(stmt);
}

void free_area_handles_odbc(Process& p, int icursor) {
  // A statement handle kept by the settings would be lost with its area.
  WorkArea* a = p.cursor[icursor].area;
  if (a && a->hstmt) drop_cursor_statement(p, icursor, a->hstmt);
  if (p.odbc && p.settings.tipodbc != 2) p.odbc->on[icursor].shared.reset();
}

void close_cursor_odbc(Process& p, int igene, int icursor) {
  if (p.settings.icerrarcur != 1) return;
  WorkArea* a = p.cursor[icursor].area;
  slot_log1(p, igene, "liberar_cursor. sqlfreestmt\n");
  if (a && a->hstmt) drop_cursor_statement(p, icursor, a->hstmt);
  OdbcConnections& c = connections(p);
  if (icursor < static_cast<int>(c.ghdbc.size()) && c.ghdbc[icursor]) {
    drop_per_cursor_cache(c, icursor);
    slot_log1(p, igene, "liberar_cursor. sqldisconnect\n");
    slot_log1(p, igene, "liberar_cursor. freeconnect\n");
    disconnect_and_free(c, c.ghdbc[icursor]);
  }
}

}  // namespace ketu
