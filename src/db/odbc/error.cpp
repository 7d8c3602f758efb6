// The diagnostics of a failed ODBC call: the cursor's error and serror, and their
// sql.log entries.
#include <cstring>

#include "db/odbc/call.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {

// Records are numbered from 1; rc, not an empty message, tells the caller whether record number
// exists.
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

// Walks the statement's records until one is absent or has native code 0. The first nonzero code
// becomes the cursor's error: natives 3621, 547, 2627 leave 547.
void Obtener_odbc_error(Process& p, int igene, int icursor, const char* call) {
  WorkArea* a = p.cursor[icursor].area;
  a->error = 0;
  std::string serror = strprintf("Error: %s\n", call);
  bool link_failure = false;
  for (SQLSMALLINT n = 1;; ++n) {
    DiagRecord d = diagnostic(SQL_HANDLE_STMT, a->hstmt, n);
    if (!odbc_ok(d.rc)) break;
    // SQLSTATE class 08 is a connection exception; it is tested before the skip below, so no
    // record read escapes it.
    if (d.state.rfind("08", 0) == 0) link_failure = true;
    if (d.native == 3621) continue;
    if (d.native != 0 && a->error == 0) a->error = d.native;
    std::string line = strprintf("nativo=(%d) estado=(%s) error=(%s)\n", static_cast<int>(d.native),
                                 d.state.c_str(), d.message.c_str());
    // Only whole lines go in, and the strict comparison leaves room for the terminator that the
    // final memcpy copies too.
    if (serror.size() + line.size() < MAX_SERROR) serror += line;
    // Such a record's text stays in serror but gets no sql.log entry.
    if (d.native == 0) break;
    sql_log_entry(p, igene, (icursor != 0 ? bare_sql_line(a->ssql) : std::string()) + line);
  }
  status_product_error(Product::odbc);
  note_connection_failure(p, icursor, link_failure);
  // A failed call must never read as success to a page that checks $daxrc.
  if (a->error == 0) a->error = -1;
  std::memcpy(a->serror, serror.c_str(), serror.size() + 1);
  slot_log1f(p, igene, "Obtener_odbc_error: error: %d   texto: %s\n", a->error, a->serror);
}

}  // namespace ketu
