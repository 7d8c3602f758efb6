// The SQL Server branch of daxdb_exec: the statement run on the cursor's connection,
// its first result read, and the description of its columns.
#include <algorithm>
#include <cstring>

#include "db/sqlserver/call.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/text.h"

namespace ketu {
namespace {

bool failed(Process& p, int igene, const WorkArea* a) {
  slot_log1f(p, igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  slot_log1f(p, igene, "daxdb_exec. dentro del if SUCCEED itran=%d\n", 0);
  slot_log1(p, igene, "daxdb_exec. if. sale\n");
  return false;
}

// describe_sql_cursor at execution: name, type and maximum length of each column.
// False when the result is wider than a cursor holds (the cursor's error says so).
bool describe_sql_cursor(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  DBPROCESS* db = cursor_dbproc(a);
  const int n = dbnumcols(db);
  if (n >= MDEF) {
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror,
                  "Superado numero maximo MDEF SQL-SERVER (%d columnas, maximo %d)\n", n, MDEF);
    dbcancel(db);
    sql_log_entry(p, igene, bracketed_sql_line(a->ssql) + a->serror);
    return false;
  }
  DBCOL info;
  // What the release of the area clears: these entries, and the value bytes of fetch.cpp.
  a->columns_written = std::max(a->columns_written, n);
  for (int i = 0; i < n; ++i) {
    ColumnEntry& col = a->sql_def[i];
    std::memset(&info, 0, sizeof info);
    info.SizeOfStruct = sizeof info;
    dbcolinfo(db, CI_REGULAR, i + 1, 0, &info);
    std::snprintf(col.nombre, sizeof col.nombre, "%.*s", static_cast<int>(sizeof col.nombre - 1),
                  info.Name);
    col.name_length = static_cast<int32_t>(strnlen(col.nombre, sizeof col.nombre));
    col.dbtype = info.Type;
    col.precision = info.MaxLength;
    col.scale = info.Scale;
    col.valor[0] = '\0';
    col.value_length = 0;
  }
  a->ncolumnas = n;
  return true;
}

}  // namespace

bool exec_sqlserver(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  e.hacer_odbc = hacer_odbc;
  a->ncolumnas = -1;
  // The statement is the cursor's before its connection is made again (a failure names
  // it in sql.log), and again after, since the session statements take ssql meanwhile.
  std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
  if (!ensure_sqlserver_connection(p, igene, icursor)) return failed(p, igene, a);
  std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
  DBPROCESS* db = cursor_dbproc(a);
  dbcancel(db);
  slot_log1f(p, igene, "daxdb_exec. ejecuta=[%s]\n", a->ssql);
  a->error = 0;
  a->serror[0] = '\0';
  RETCODE rc = dbcmd(db, a->ssql);
  if (rc == SUCCEED) rc = dbsqlexec(db);
  if (rc == SUCCEED) rc = dbresults(db);
  slot_log1f(p, igene, "daxdb_exec. rc=%d SUCCEED=%d [%s]\n", rc, SUCCEED, a->ssql);
  if (rc != SUCCEED) {
    // No server message (a lost connection, a library error): the call must not look
    // like a success.
    if (a->error == 0) report_library_error(p, igene, icursor, "dbsqlexec");
    return failed(p, igene, a);
  }
  if (!describe_sql_cursor(p, igene, icursor)) return failed(p, igene, a);
  return true;
}

}  // namespace ketu
