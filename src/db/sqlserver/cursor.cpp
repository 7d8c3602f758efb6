// The SQL Server side of a cursor: its own connection on the process's login record,
// the session statements (database, date format, isolation level), its closing, and
// its opening again when the connection was lost.
#include <cstring>

#include "db/cursors.h"
#include "db/database_name.h"
#include "db/sqlserver/call.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {
namespace {

void close_connection(Process& p, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  if (DBPROCESS* db = cursor_dbproc(a)) {
    dbsetuserdata(db, nullptr);
    std::lock_guard guard(sqlserver_session(p).connect_lock);
    dbclose(db);
    a->dbproc = nullptr;
    status_connection_closed(Product::sqlserver);
  }
  sqlserver_session(p).links[icursor] = SqlServerCursorLink{};
}

// Opens the cursor's connection and sends its session statements. A server that
// cannot be reached leaves the cursor without a connection, its error saying why (the
// worker goes on: the next statement on the cursor tries again). The page is told once,
// at the cursor's opening; a statement's later attempt reports through $daxtxt.
bool open_connection(Process& p, int igene, int icursor, const std::string& nombrebd,
                     bool tell_page) {
  SqlServerSession& ss = sqlserver_session(p);
  WorkArea* a = p.cursor[icursor].area;
  slot_log1f(p, igene, "nuevo_cursor. dbopen (%s)  glogin=%ld\n", ss.servidor.c_str(),
             handle_value(ss.glogin));
  forget_library_text();
  DBPROCESS* db = nullptr;
  if (ss.glogin) {
    std::lock_guard guard(ss.connect_lock);
    db = dbopen(static_cast<LOGINREC*>(ss.glogin), ss.servidor.c_str());
  }
  if (!db) {
    status_product_error(Product::sqlserver);
    std::string why = take_library_text();
    if (why.empty()) why = ss.glogin ? "sin mensaje de FreeTDS" : "SQL Server no abierto al inicio";
    if (tell_page)
      note_for_page(strprintf("Error apertura Base de datos (%s).", ss.servidor.c_str()));
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror, "Error apertura Base de datos (%s). %s",
                  ss.servidor.c_str(), why.c_str());
    slot_log_anyf(p, igene, "nuevo_cursor. Error en dbopen icursor=%d (%s)\n", icursor,
                  why.c_str());
    sql_log_entry(p, igene,
                  strprintf("nuevo_cursor. Error en dbopen icursor=%d\n", icursor) +
                      dberr_line(a->error, a->serror));
    return false;
  }
  status_connection_opened(Product::sqlserver);
  SqlServerCursorLink& link = ss.links[icursor];
  link = SqlServerCursorLink{.p = &p, .icursor = icursor};
  dbsetuserdata(db, reinterpret_cast<BYTE*>(&link));
  a->dbproc = db;
  slot_log1f(p, igene, "nuevo_cursor. Cursor abierto (%s/%s)\n", ss.servidor.c_str(),
             nombrebd.c_str());
  dbsetopt(db, DBTEXTSIZE, "2147483647", 0);
  dbsetopt(db, DBTEXTLIMIT, "2147483647", 0);
  dbcancel(db);
  auto run = [&](const std::string& sql) {
    std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
    const RETCODE rc = run_to_end(db, a->ssql);
    slot_log1f(p, igene, "nuevo_cursor. rc=%d [%s]\n", rc, a->ssql);
    dbcancel(db);
  };
  const Settings& s = p.settings;
  const std::optional<std::string> use = use_database_statement(nombrebd);
  if (!use) {
    // A name that is no identifier is never sent: it would be statement text. Without
    // its database the cursor has no connection; each statement says why.
    const char* why = "Nombre de base de datos no valido para SQL Server";
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror, "%s", why);
    slot_log_any(p, igene,
                 "nuevo_cursor. Nombre de base de datos no valido: cursor sin conexion\n");
    sql_log_entry(
        p, igene,
        strprintf("nuevo_cursor. icursor=%d\n", icursor) + dberr_line(a->error, a->serror));
    if (tell_page) note_for_page("Nombre de base de datos no valido para SQL Server.");
    close_connection(p, icursor);
    return false;
  }
  run(*use);
  run("set dateformat " + s.dateformat);
  if (!s.isolation.empty()) run("set TRANSACTION ISOLATION LEVEL " + s.isolation);
  // DB-Library has no ANSI-to-OEM option here: the fetch converts through the tables.
  if (s.ansitooem) slot_log1(p, igene, "nuevo_cursor. cambio dbansitooem\n");
  return true;
}

}  // namespace

void cursor_sqlserver(Process& p, int igene, int icursor, const std::string& nombrebd) {
  close_connection(p, icursor);  // an area kept from an earlier opening holds none
  open_connection(p, igene, icursor, nombrebd, true);
}

bool ensure_sqlserver_connection(Process& p, int igene, int icursor) {
  DBPROCESS* db = cursor_dbproc(p.cursor[icursor].area);
  if (db && !dbdead(db)) return true;
  slot_log_anyf(p, igene, "daxdb_exec. cursor (%d) sin conexion con SQL Server: se abre de nuevo\n",
                icursor);
  close_connection(p, icursor);
  return open_connection(p, igene, icursor, cursor_database(p, igene), false);
}

void close_cursor_sqlserver(Process& p, int igene, int icursor) {
  close_connection(p, icursor);
}

void free_area_handles_sqlserver(Process& p, int icursor) {
  close_connection(p, icursor);
}

}  // namespace ketu
