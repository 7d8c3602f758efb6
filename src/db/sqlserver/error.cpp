// The DB-Library message and error handlers: a server message becomes the error and
// serror of the cursor that owns the connection (found through the connection's user
// data) and an sql.log entry; a library error is kept on the connection for the caller,
// which reports it when the server sent nothing (a lost connection).
#include <cstring>

#include "db/sqlserver/call.h"
#include "module/page_notes.h"
#include "module/page_variables.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {
namespace {

thread_local std::string library_text;

void remember(const char* text) {
  if (!text || !*text) return;
  if (!library_text.empty()) library_text += " ";
  if (library_text.size() < 2048) library_text += text;
}

// The cursor whose connection a handler was called for, or nullptr (the check
// connection of start-up, a connection being opened, a cursor already released).
SqlServerCursorLink* link_of(DBPROCESS* dbproc) {
  if (!dbproc) return nullptr;
  auto* link = reinterpret_cast<SqlServerCursorLink*>(dbgetuserdata(dbproc));
  if (!link || !link->p) return nullptr;
  CursorEntry& e = link->p->cursor[link->icursor];
  return e.abierto == 1 && e.area && e.area->dbproc == dbproc ? link : nullptr;
}

}  // namespace

Process* handler_process = nullptr;  // the process whose handlers are installed

std::string take_library_text() {
  std::string text = std::move(library_text);
  library_text.clear();
  return text;
}

void forget_library_text() {
  library_text.clear();
}

int sqlserver_message_handler(DBPROCESS* dbproc, DBINT number, int state, int severity, char* text,
                              char* server, char* procedure, int line) {
  if (number == 10015 || number == 5701 || severity == 0) return 0;
  remember(text);
  Process* p = handler_process;
  SqlServerCursorLink* link = link_of(dbproc);
  if (link) p = link->p;
  if (!p) return 0;
  const char* message = text ? text : "";
  int igene = 0;
  WorkArea* a = nullptr;
  if (link) {
    a = p->cursor[link->icursor].area;
    igene = p->cursor[link->icursor].igene.load();
    a->error = number;
    std::snprintf(a->serror, sizeof a->serror, "%s", message);
  }
  // Severities up to 10 are the server's informational messages, not errors.
  if (severity > 10) status_product_error(Product::sqlserver);
  const std::string request_uri = a ? page_of(*p, igene) : std::string();
  if (desarrollo()) {
    std::string page =
        strprintf("SQL ERROR * dberr: %d  [%s]<br>", static_cast<int>(number), message);
    if (a) {
      page += strprintf("sql: [%s]\n<br>", a->ssql);
      if (!request_uri.empty()) page += strprintf("programa: [%s]\n\n<br>", request_uri.c_str());
    }
    note_for_page(page);
  }
  // A message on no cursor's connection (a login's) names no statement and no page.
  std::string lines = dberr_line(static_cast<int>(number), message);
  if (a) lines += bracketed_sql_line(a->ssql);
  p->trace.error_log_entry(lines, request_uri);
  return 0;
}

int sqlserver_error_handler(DBPROCESS* dbproc, int severity, int dberr, int oserr, char* dberrstr,
                            char* oserrstr) {
  remember(dberrstr);
  if (SqlServerCursorLink* link = link_of(dbproc)) {
    link->dberr = dberr;
    link->dberr_text = dberrstr ? dberrstr : "";
    if (dberr == SYBETIME && tds_timeout_seconds() > 0)
      link->dberr_text = strprintf("Sin respuesta de SQL Server en %d segundos (%s)",
                                   tds_timeout_seconds(), dberrstr ? dberrstr : "SYBETIME");
  }
  // Also for a time-out (SYBETIME): waiting on (INT_CONTINUE) or a cancel the silent
  // server would never answer is what must not happen; the connection is given up, the
  // call fails and the cursor connects again at its next statement.
  return INT_CANCEL;
}

void report_library_error(Process& p, int igene, int icursor, const char* call) {
  WorkArea* a = p.cursor[icursor].area;
  SqlServerCursorLink& link = sqlserver_session(p).links[icursor];
  const bool lost = !cursor_dbproc(a) || dbdead(cursor_dbproc(a));
  std::string text = link.dberr_text;
  if (text.empty()) text = lost ? "Conexion con SQL Server perdida" : strprintf("Error: %s", call);
  a->error = link.dberr ? link.dberr : -1;
  std::snprintf(a->serror, sizeof a->serror, "%s", text.c_str());
  sql_log_entry(p, igene, dberr_line(a->error, a->serror) + bracketed_sql_line(a->ssql));
  link.dberr = 0;
  link.dberr_text.clear();
}

}  // namespace ketu
