// The ODBC branch of daxdb_exec: the statement run on the cursor's statement handle,
// and the description and binding of its result columns.
#include <algorithm>
#include <cstring>

#include "db/odbc/call.h"
#include "module/process.h"
#include "platform/text.h"
#include "session/variables.h"

namespace ketu {
namespace {

// The branch's failure, traced as the page will see it.
bool failed(Process& p, int igene, const WorkArea* a) {
  slot_log1f(p, igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  slot_log1(p, igene, "daxdb_exec. if. sale\n");
  return false;
}

}  // namespace

bool describe_odbc_cursor(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  if (a->ncol > MDEF) {
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror,
                  "Superado numero maximo MDEF ODBC (%d columnas, maximo %d)\n", a->ncol, MDEF);
    a->ncol = 0;
    return false;
  }
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(std::max<int16_t>(a->ncol, 0)); ++i) {
    ColumnEntry& col = a->sql_def[i - 1];
    auto attribute = [&](SQLUSMALLINT field) {
      SQLLEN value = 0;
      SQLColAttribute(a->hstmt, i, field, nullptr, 0, nullptr, &value);
      return value;
    };
    SQLSMALLINT name_length = 0;
    col.nombre[0] = '\0';
    SQLColAttribute(a->hstmt, i, SQL_DESC_NAME, col.nombre, sizeof col.nombre, &name_length,
                    nullptr);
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
    col.dsize = long_or_binary ? 5000 : attribute(SQL_DESC_DISPLAY_SIZE);
    // Bound at the declared size, not the whole value buffer: some drivers fill a bound
    // buffer to its end on every row. A longer value is read again whole at the fetch;
    // a size the driver does not know gets the whole buffer.
    col.bound_length = col.dsize > 0 && col.dsize < MAX_ITEM_BUFFER_SIZE
                           ? static_cast<int32_t>(col.dsize + 1)
                           : MAX_ITEM_BUFFER_SIZE;
    SQLBindCol(a->hstmt, i, SQL_C_CHAR, col.valor, col.bound_length, &col.dsize);
  }
  return true;
}

bool exec_odbc(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc) {
  CursorEntry& e = p.cursor[icursor];
  WorkArea* a = e.area;
  e.hacer_odbc = hacer_odbc;
  std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
  a->ncol = 0;
  if (!a->hstmt) {
    // A cursor whose connection could not be made (see the per-cursor mode settings).
    a->error = -1;
    std::snprintf(a->serror, sizeof a->serror, "Error: SQLExecDirect\nCursor sin conexion ODBC\n");
    return failed(p, igene, a);
  }
  // Discard what an earlier statement left: results, and the bindings of its columns.
  // Closing is enough: no statement of this cursor is running between calls, and a
  // cancel would interrupt every statement of the connection on some drivers (SQLite's).
  ConnectionCalls calls(p);
  SQLFreeStmt(a->hstmt, SQL_CLOSE);
  SQLFreeStmt(a->hstmt, SQL_UNBIND);
  SQLRETURN rc = SQLExecDirect(a->hstmt, reinterpret_cast<SQLCHAR*>(a->ssql),
                               static_cast<SQLINTEGER>(sente.size()));
  slot_log1f(p, igene,
             "daxdb_exec. rc=%d  (%d,%d,%d) SQL_SUCCESS,SQL_SUCESS_WITH_INFO,SQL_NO_DATA_FOUND\n",
             rc, 0, 1, 100);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    Obtener_odbc_error(p, igene, icursor, "SQLExecDirect");
    return failed(p, igene, a);
  }
  SQLSMALLINT ncol = 0;
  SQLNumResultCols(a->hstmt, &ncol);
  a->ncol = ncol;
  slot_log1f(p, igene, "daxdb_exec. cursor=%d ncol=%d\n", icursor, a->ncol);
  if (!describe_odbc_cursor(p, igene, icursor)) {
    p.trace.error_log_entry(strprintf("sql: %s\n", a->ssql) + a->serror,
                            busca_post(p, igene, "REQUEST_URI"));
    return failed(p, igene, a);
  }
  return true;
}

}  // namespace ketu
