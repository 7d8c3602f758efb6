// The ODBC branch of daxdb_fetch: the next row of the cursor's statement, its values
// finished in the column entries the statement bound.
#include "db/odbc/call.h"
#include "db/odbc/value.h"
#include "db/cursors.h"
#include "db/product.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

// End of the result: every column of it present and empty.
FetchOutcome no_row(const WorkArea* a) {
  return {FetchStatus::no_row, a->ncol > 0 ? a->ncol : 0};
}

// A value longer than the buffer its column is bound with is read again, whole, into
// the full value buffer (SQLGetData on a bound column) and finished again; a value that
// still does not fit, or that the driver refuses to read again, stays cut to what the
// buffer holds and the session log says so.
[[gnu::cold]] void finish_long_value(Process& p, int igene, int icursor, SQLUSMALLINT number,
                                     ColumnEntry& col) {
  SQLLEN capacity = col.bound_length;
  if (capacity > 0 && capacity < MAX_ITEM_BUFFER_SIZE) {
    col.written_extent = static_cast<int32_t>(sizeof col.valor);  // read again whole
    SQLLEN available = 0;
    SQLRETURN rc = SQLGetData(p.cursor[icursor].area->hstmt, number, SQL_C_CHAR, col.valor,
                              MAX_ITEM_BUFFER_SIZE, &available);
    if (SQL_SUCCEEDED(rc)) {
      col.dsize = available;
      capacity = MAX_ITEM_BUFFER_SIZE;
      if (!finish_value(col, capacity)) return;
    }
  }
  log_cut_value(p, igene, icursor, col.nombre, static_cast<long long>(capacity - 1),
                static_cast<long long>(col.dsize));
}

}  // namespace

FetchOutcome fetch_odbc(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  ConnectionCalls calls(p, icursor);
  if (a->error != 0) {
    if (a->hstmt) SQLFreeStmt(a->hstmt, SQL_CLOSE);
    return no_row(a);
  }
  SQLRETURN rc = a->hstmt ? SQLFetch(a->hstmt) : SQL_INVALID_HANDLE;
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    for (int i = 0; i < a->ncol; ++i) {
      ColumnEntry& col = a->sql_def[i];
      if (finish_value(col, col.bound_length)) [[unlikely]]
        finish_long_value(p, igene, icursor, static_cast<SQLUSMALLINT>(i + 1), col);
    }
    if (p.io_test() == 1) {
      std::string joined;
      for (int i = 0; i < a->ncol; ++i) (joined += shown_value(a->sql_def[i])) += "|";
      slot_log1f(p, igene, "daxdb_fetch. icursor=(%d) [%s]\n", icursor, joined.c_str());
    }
    return {FetchStatus::row, a->ncol};
  }
  if (rc != SQL_NO_DATA) Obtener_odbc_error(p, igene, icursor, "SQLFecth");
  if (a->hstmt) SQLFreeStmt(a->hstmt, SQL_CLOSE);
  slot_log1(p, igene, "daxdb_fetch.  retorna 10\n");
  return no_row(a);
}

}  // namespace ketu
