// The SQL Server branch of daxdb_fetch: the next row of the cursor's result, each
// value converted to text in its column entry.
#include <algorithm>
#include <cstring>

#include "db/sqlserver/call.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

FetchOutcome no_row(DBPROCESS* db, const WorkArea* a) {
  if (db) dbcancel(db);
  return {FetchStatus::no_row, a->ncolumnas > 0 ? a->ncolumnas : 0};
}

void set_text(ColumnEntry& col, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(MAX_ITEM_BUFFER_SIZE));
  std::memcpy(col.valor, text.data(), n);
  col.value_length = static_cast<int32_t>(n);
  col.written_extent = std::max(col.written_extent, static_cast<int32_t>(n + 1));
}

// The destination of a conversion: the value's length and ten, as for text, but never
// less than the longest text of a number or a date (a date-time is 26 characters,
// more than its 8 bytes and ten), and never more than the value buffer.
int destination_length(DBINT dsize) {
  const long n = std::max<long>(static_cast<long>(dsize) + 10, 64);
  return static_cast<int>(std::min<long>(n, MAX_ITEM_BUFFER_SIZE)) + 1;
}

// describe_sql_cursor at fetch: each column of the current row as text in valor.
void convert_row(DBPROCESS* db, WorkArea* a) {
  for (int i = 0; i < a->ncolumnas; ++i) {
    ColumnEntry& col = a->sql_def[i];
    BYTE* data = dbdata(db, i + 1);
    const DBINT length = dbdatlen(db, i + 1);
    col.dbdato = data;
    col.dsize = length;
    if (col.dbtype == SYBIMAGE) [[unlikely]] {
      set_text(col,
               strprintf("Error. Campo [%s] tipo imagen. Leer con dax_lee_grafico.", col.nombre));
    } else if (length <= MAX_ITEM_BUFFER_SIZE) [[likely]] {
      const int room = destination_length(length);
      col.written_extent = std::max(col.written_extent, room);  // the conversion's reach
      const int n = convert_to_text(db, col.dbtype, data, length, col.valor, room);
      col.value_length = n > 0 ? n : 0;
    } else {
      set_text(col, strprintf("Error. Campo [%s] longitud (%d) supera MAX_ITEM_BUFFER_SIZE (%d).",
                              col.nombre, static_cast<int>(length), MAX_ITEM_BUFFER_SIZE));
    }
  }
}

}  // namespace

FetchOutcome fetch_sqlserver(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  DBPROCESS* db = cursor_dbproc(a);
  if (a->error != 0 || !db) return no_row(db, a);
  const STATUS rc = dbnextrow(db);
  if (rc != REG_ROW) {
    // A read that fails under a result (a lost connection) is logged for the page's
    // maintainers; the page sees the end of its rows.
    if (rc == FAIL) report_library_error(p, igene, icursor, "dbnextrow");
    slot_log1(p, igene, "daxdb_fetch.  retorna 10\n");
    return no_row(db, a);
  }
  if (a->ncolumnas > 0) convert_row(db, a);
  const bool oem = p.settings.ansitooem;
  const bool full_trace = p.io_test() == 1;
  for (int i = 0; i < a->ncolumnas; ++i) {
    ColumnEntry& col = a->sql_def[i];
    size_t length = trim_right_blanks(std::string_view(col.valor, col.value_length)).size();
    if ((col.dbtype == SYBDECIMAL || col.dbtype == SYBNUMERIC) && length == 4 &&
        std::memcmp(col.valor, "0.00", 4) == 0)
      length = 0;
    col.valor[length] = '\0';
    if (oem) [[unlikely]] {
      std::string before;
      if (full_trace) before = col.valor;
      for (size_t k = 0; k < length; ++k)
        col.valor[k] =
            static_cast<char>(p.tabla_ansi_oem[static_cast<unsigned char>(col.valor[k])]);
      if (full_trace)
        slot_log1f(p, igene, "\t\trevisa oem: [%s]  [%s] \n", before.c_str(), col.valor);
      length = trim_right_blanks(std::string_view(col.valor, length)).size();
      col.valor[length] = '\0';
    }
    col.value_length = static_cast<int32_t>(length);
  }
  if (full_trace) {
    std::string joined;
    for (int i = 0; i < a->ncolumnas; ++i) (joined += shown_value(a->sql_def[i])) += "|";
    slot_log1f(p, igene, "daxdb_fetch. icursor=(%d) [%s]\n", icursor, joined.c_str());
  }
  return {FetchStatus::row, a->ncolumnas};
}

}  // namespace ketu
