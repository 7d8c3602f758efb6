// Kept connections made again after the server ended them (a restart, a failover, an
// administrator ending sessions): the shared connection of the process, and the
// connections kept per cursor number. The statement that meets the loss fails with the
// driver's error and marks the connection lost; the cursor's next statement runs on a
// connection made again, with the same connection string and options and its opening's
// session statements. While the database refuses, each statement fails with the driver's
// reason and the next one tries again. Connections made at each opening need none of
// this: the next opening connects anyway.
#include "db/odbc/call.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {
namespace {

bool kept_per_cursor(const Settings& s) {
  return s.tipodbc == 2 && s.icerrarcur == 0;
}

// The driver says so after a failed call (psqlODBC does, where the failure's state is
// not of class 08).
bool connection_dead(SQLHDBC dbc) {
  SQLUINTEGER dead = SQL_CD_FALSE;
  return odbc_ok(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
         dead == SQL_CD_TRUE;
}

// The connection could not be made again (call is the call that failed): the cursor's
// error and serror as a failed call's (the driver's code and text), an sql.log entry
// with the reason, the password masked.
bool refused(Process& p, int igene, int icursor, const char* call, SQLRETURN rc,
             const DiagRecord& d, const std::string& dsn) {
  WorkArea* a = p.cursor[icursor].area;
  const std::string message = odbc_ok(d.rc) ? one_line(mask_connection_string(d.message)) : "";
  const std::string line = strprintf("reconexion_odbc. error al %s rc=%d  dsn=[%s]\n", call, rc,
                                     mask_connection_string(dsn).c_str());
  const std::string why = odbc_ok(d.rc) ? d.state + "=" + message + "\n" : "";
  slot_log1(p, igene, line + why);
  sql_log_entry(p, igene, line + why);
  status_product_error(Product::odbc);
  a->error = odbc_ok(d.rc) && d.native != 0 ? static_cast<int32_t>(d.native) : -1;
  std::snprintf(a->serror, sizeof a->serror, "Error: %s\nnativo=(%d) estado=(%s) error=(%s)\n",
                call, static_cast<int>(odbc_ok(d.rc) ? d.native : 0), odbc_ok(d.rc) ? d.state.c_str() : "",
                odbc_ok(d.rc) ? message.c_str() : "la conexion no se ha podido hacer de nuevo");
  return false;
}

// The shared connection for a cursor's next statement: the current one, or one made
// again when it was lost. Without one (the database refuses) the reason.
SharedConnect usable_shared(OdbcConnections& c) {
  std::unique_lock guard(c.shared_lock);
  if (c.shared && !c.shared->lost) return {.conn = c.shared};
  if (c.connecting) {
    // Another thread is trying: its outcome is this statement's too.
    c.connected.wait(guard, [&] { return !c.connecting; });
    if (c.shared && !c.shared->lost) return {.conn = c.shared};
    if (c.last_try) return *c.last_try;
  }
  c.connecting = true;
  guard.unlock();
  auto fresh = std::make_shared<SharedConnect>(connect_shared(c));
  guard.lock();
  c.connecting = false;
  // The lost one stays until its last cursor leaves it.
  if (fresh->conn) c.shared = fresh->conn;
  c.last_try = fresh->conn ? nullptr : fresh;
  c.connected.notify_all();
  return *fresh;
}

// The opening's session statements on a connection made again. As at an opening, one
// the database refuses is skipped; the caller's statement text, already in ssql, and
// the cursor's error are the caller's again afterwards.
void run_statements_of_opening(Process& p, int igene, int icursor, const std::string& database) {
  WorkArea* a = p.cursor[icursor].area;
  const std::string statement = a->ssql;
  run_opening_statements(p, igene, icursor, database);
  std::snprintf(a->ssql, sizeof a->ssql, "%s", statement.c_str());
  a->error = 0;
  a->serror[0] = '\0';
}

// Moves the cursor from its lost (or missing) shared connection to a usable one.
bool move_to_usable_shared(Process& p, int igene, int icursor) {
  OdbcConnections& c = connections(p);
  OdbcConnections::CursorConnection& on = c.on[icursor];
  WorkArea* a = p.cursor[icursor].area;
  // The statement and the kept statements belong to the old connection: freed with it.
  std::shared_ptr<SharedConnection> old = std::move(on.shared);
  if (old) {
    ConnectionCalls calls(old.get());
    give_back_kept_statement(p, icursor);
    if (a->hstmt) free_statement(a->hstmt);
  }
  a->hstmt = SQL_NULL_HSTMT;
  old.reset();  // the last cursor on it disconnects it
  SharedConnect made = usable_shared(c);
  if (!made.conn) return refused(p, igene, icursor, made.failed_call, made.rc, made.why, c.dsn);
  std::shared_ptr<SharedConnection> conn = made.conn;
  on.shared = conn;
  ConnectionCalls calls(conn.get());
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLRETURN rc = take_statement(conn.get(), stmt);
  if (!odbc_ok(rc)) {
    DiagRecord d = diagnostic(SQL_HANDLE_DBC, conn->dbc, 1);
    return refused(p, igene, icursor, "SQLAllocHandle", rc, d, c.dsn);
  }
  a->hstmt = stmt;
  slot_log1f(p, igene, "reconexion_odbc. cursor (%d) en la conexion (%ld) hstmt=(%ld)\n", icursor,
             handle_value(conn->dbc), handle_value(stmt));
  run_statements_of_opening(p, igene, icursor, on.database);
  return true;
}

// Makes a cursor number's kept connection again (it was lost, or never made).
bool connect_kept_again(Process& p, int igene, int icursor) {
  OdbcConnections& c = connections(p);
  OdbcConnections::CursorConnection& on = c.on[icursor];
  WorkArea* a = p.cursor[icursor].area;
  if (icursor >= static_cast<int>(c.ghdbc.size())) {
    c.genv.resize(icursor + 1, SQL_NULL_HENV);
    c.ghdbc.resize(icursor + 1, SQL_NULL_HDBC);
  }
  // Everything of the old connection goes with it: the cursor's statement, its kept
  // statements and the statement kept for the number's next opening.
  drop_per_cursor_handles(p, igene, icursor);
  if (icursor < static_cast<int>(c.gstmt.size()) && c.gstmt[icursor])
    free_statement(c.gstmt[icursor]);
  on.lost = false;
  if (!c.genv[icursor]) c.genv[icursor] = new_environment();
  SQLRETURN rc;
  {
    std::lock_guard guard(c.connect_lock);
    rc = connect(c.genv[icursor], c.ghdbc[icursor], c.gdsn, 5, true);
  }
  if (!odbc_ok(rc)) {
    DiagRecord d;
    if (c.ghdbc[icursor]) {
      d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[icursor], 1);
      std::lock_guard guard(c.connect_lock);
      SQLFreeHandle(SQL_HANDLE_DBC, c.ghdbc[icursor]);
      c.ghdbc[icursor] = SQL_NULL_HDBC;
    } else {
      d.rc = SQL_ERROR;
    }
    return refused(p, igene, icursor, "SQLDriverConnect", rc, d, c.gdsn);
  }
  status_connection_opened(Product::odbc);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  rc = SQLAllocHandle(SQL_HANDLE_STMT, c.ghdbc[icursor], &stmt);
  if (!odbc_ok(rc)) {
    DiagRecord d = diagnostic(SQL_HANDLE_DBC, c.ghdbc[icursor], 1);
    return refused(p, igene, icursor, "SQLAllocHandle", rc, d, c.gdsn);
  }
  a->hstmt = stmt;
  slot_log1f(p, igene, "reconexion_odbc. cursor (%d) conectado de nuevo (%ld) hstmt=(%ld)\n",
             icursor, handle_value(c.ghdbc[icursor]), handle_value(stmt));
  run_statements_of_opening(p, igene, icursor, on.database);
  return true;
}

}  // namespace

bool ready_for_statement(Process& p, int igene, int icursor) {
  const Settings& s = p.settings;
  if (s.tipodbc == 2 && !kept_per_cursor(s)) return true;  // connected at each opening
  if (!p.odbc || icursor < 0 || static_cast<size_t>(icursor) >= p.odbc->on.size() ||
      !p.cursor[icursor].area)
    return true;
  OdbcConnections& c = *p.odbc;
  OdbcConnections::CursorConnection& on = c.on[icursor];
  WorkArea* a = p.cursor[icursor].area;
  if (s.tipodbc != 2) {
    if (a->hstmt && on.shared && !on.shared->lost.load(std::memory_order_relaxed)) return true;
    return move_to_usable_shared(p, igene, icursor);
  }
  const bool connected = icursor < static_cast<int>(c.ghdbc.size()) && c.ghdbc[icursor];
  if (a->hstmt && connected && !on.lost) return true;
  return connect_kept_again(p, igene, icursor);
}

void note_connection_failure(Process& p, int icursor, bool link_failure) {
  const Settings& s = p.settings;
  if (!p.odbc || icursor < 0 || static_cast<size_t>(icursor) >= p.odbc->on.size()) return;
  OdbcConnections& c = *p.odbc;
  OdbcConnections::CursorConnection& on = c.on[icursor];
  if (s.tipodbc != 2) {
    SharedConnection* conn = on.shared.get();
    if (!conn || conn->lost.load(std::memory_order_relaxed)) return;
    if (link_failure || connection_dead(conn->dbc)) {
      conn->lost = true;
      p.trace.always(strprintf("reconexion_odbc. conexion perdida (%ld): se hace de nuevo\n",
                               handle_value(conn->dbc)));
    }
    return;
  }
  if (!kept_per_cursor(s) || on.lost || icursor >= static_cast<int>(c.ghdbc.size()) ||
      !c.ghdbc[icursor])
    return;
  if (link_failure || connection_dead(c.ghdbc[icursor])) {
    on.lost = true;
    p.trace.always(strprintf("reconexion_odbc. conexion del cursor (%d) perdida (%ld)\n", icursor,
                             handle_value(c.ghdbc[icursor])));
  }
}

}  // namespace ketu
