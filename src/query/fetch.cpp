// daxdb_fetch: the next row of a cursor's statement, by the connection that ran it.
// Values stay in the cursor's column entries; the binding copies them into the
// caller's array, so nothing is built per row here.
#include <sqlext.h>

#include "db/cursors.h"
#include "db/odbc.h"
#include "module/host.h"
#include "module/process.h"
#include "module/secrets.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "query/odbc_value.h"
#include "query/statements.h"

namespace ketu {
namespace {

// A value longer than the buffer its column is bound with is read again, whole, into
// the full value buffer (SQLGetData on a bound column) and finished again; a value that
// still does not fit, or that the driver refuses to read again, stays cut to what the
// buffer holds and the session log says so.
[[gnu::cold]] void finish_long_value(Process& p, int igene, int icursor, SQLUSMALLINT number,
                                     ColumnEntry& col) {
  SQLLEN capacity = col.bound_length;
  if (capacity > 0 && capacity < MAX_ITEM_BUFFER_SIZE) {
    SQLLEN available = 0;
    SQLRETURN rc = SQLGetData(p.cursor[icursor].area->hstmt, number, SQL_C_CHAR, col.valor,
                              MAX_ITEM_BUFFER_SIZE, &available);
    if (SQL_SUCCEEDED(rc)) {
      col.dsize = available;
      capacity = MAX_ITEM_BUFFER_SIZE;
      if (!finish_value(col, capacity)) return;
    }
  }
  if (col.dsize >= 0)
    slot_log_anyf(p, igene, "daxdb_fetch. icursor=(%d) columna [%s] cortada a %lld de %lld bytes\n",
                  icursor, col.nombre, static_cast<long long>(capacity - 1),
                  static_cast<long long>(col.dsize));
  else
    slot_log_anyf(p, igene,
                  "daxdb_fetch. icursor=(%d) columna [%s] cortada a %lld bytes de longitud "
                  "desconocida\n",
                  icursor, col.nombre, static_cast<long long>(capacity - 1));
}

// A fetched value as the traces show it: a column named for a password is masked.
std::string_view shown_value(const ColumnEntry& col) {
  return is_secret_name({col.nombre, static_cast<size_t>(col.name_length)}) ? MASKED : col.valor;
}

// End of the result: "10" with every column of it present and empty.
void no_row(const WorkArea* a, FetchResult& r) {
  r.code = "10";
  r.row = RowView{a, a->ncol > 0 ? a->ncol : 0, true};
}

// The ODBC branch: a row in r.row, or "10" in r.code.
void fetch_odbc(Process& p, int igene, int icursor, FetchResult& r) {
  WorkArea* a = p.cursor[icursor].area;
  if (a->error != 0) {
    if (a->hstmt) SQLCancel(a->hstmt);
    no_row(a, r);
    return;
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
    r.row = RowView{a, a->ncol, false};
    return;
  }
  if (rc != SQL_NO_DATA) Obtener_odbc_error(p, igene, icursor, "SQLFecth");
  if (a->hstmt) {
    SQLCancel(a->hstmt);
    SQLFreeStmt(a->hstmt, SQL_CLOSE);
  }
  slot_log1(p, igene, "daxdb_fetch.  retorna 10\n");
  no_row(a, r);
}

}  // namespace

CursorArgument find_cursor(Process& p, std::string_view cursor_arg) {
  CursorArgument c;
  c.icursor = leading_number(cursor_arg);
  if (!cursor_in_table(p, c.icursor)) return c;
  const CursorEntry& e = p.cursor[c.icursor];
  c.igene = e.igene.load();
  if (c.igene == 0) return c;
  c.call = SlotCall(p, c.igene);
  // The cursor may have changed hands before its slot was held.
  if (c.call.no_longer_callers() || e.igene.load() != c.igene) c.igene = 0;
  return c;
}

const char* refuse_cursor(const Process& p, Host& host, const CursorArgument& c) {
  if (c.icursor == 0) {
    host.print("daxdb_fetch. Cursor incorrecto a 0.\n<br>");
    return "11";
  }
  if (c.igene == 0 || !p.cursor[c.icursor].area) {
    host.print(
        strprintf("daxdb_fetch. Cursor2 (%lld) no corresponde al proceso (%d)\n", c.icursor, 0));
    return "12";
  }
  return nullptr;
}

FetchResult daxdb_fetch(Process& p, Host& host, std::string_view cursor_arg, bool row_is_array) {
  FetchResult r;
  const CursorArgument c = find_cursor(p, cursor_arg);
  const long long icursor = c.icursor;
  if (icursor != 0)
    slot_log1f(p, c.igene, "daxdb_fetch. icursor=(%lld) igene=(%d) tipobd=%d hacer_odbc=%d\n",
               icursor, c.igene, p.settings.tipobd, c.igene ? p.cursor[icursor].hacer_odbc : 0);
  if (const char* refused = refuse_cursor(p, host, c)) {
    r.code = refused;
    return r;
  }
  const int igene = c.igene;
  const CursorEntry* e = &p.cursor[icursor];
  r.touch_array = true;
  if (!row_is_array) {
    slot_log1(p, igene, "daxdb_fecth. Detecta que no es un array y lo inicializa\n");
    r.make_array = true;
  }
  const Settings& s = p.settings;
  const int ic = static_cast<int>(icursor);
  if ((s.tipobd == ODBC && e->hacer_odbc == 0) || e->hacer_odbc == 5) {
    fetch_odbc(p, igene, ic, r);
    if (r.code == "10") return r;
  } else {
    // No layer of this process can have run the cursor's statement.
    r.code = "10";
    return r;
  }
  if (p.io_test() == 2) {
    std::string line = strprintf("%s. fetch (%.2d) ", time_hhmmss(local_now()).c_str(), ic);
    for (int i = 0; i < r.row.ncol; ++i) (line += shown_value(r.row.area->sql_def[i])) += " | ";
    slot_log2(p, igene, line + "\n");
  }
  slot_log1(p, igene, "daxdb_fetch.   retorna[]\n");
  r.code = "";
  return r;
}

}  // namespace ketu
