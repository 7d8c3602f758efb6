// The Oracle branch of daxdb_fetch: the next row into the defined variables, each
// value made text in its column entry (integers "%d", floating numbers with two
// decimals), trailing blanks removed, in the OEM code page when WWW_ANSITOOEM is on.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "db/cursors.h"
#include "db/oracle/oracle.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

// A value far from a tie between two hundredths is rounded in integer cents; the others,
// and values too large for that, go through to_chars.
size_t two_decimals(char* out, size_t room, double v) {
  if (std::fabs(v) < 1e11) {
    const double scaled = std::fabs(v) * 100;
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    if (std::fabs(fraction - 0.5) > 0.01) {
      const long long cents = static_cast<long long>(below) + (fraction > 0.5 ? 1 : 0);
      char* p = out;
      if (std::signbit(v)) *p++ = '-';
      p = std::to_chars(p, out + room, cents / 100).ptr;
      *p++ = '.';
      *p++ = static_cast<char>('0' + cents % 100 / 10);
      *p++ = static_cast<char>('0' + cents % 10);
      return static_cast<size_t>(p - out);
    }
  }
  const auto r = std::to_chars(out, out + room, v, std::chars_format::fixed, 2);
  if (r.ec == std::errc()) return static_cast<size_t>(r.ptr - out);
  return static_cast<size_t>(std::snprintf(out, room, "%.2f", v));
}

namespace {

void trim_value(ColumnEntry& col, size_t length) {
  length = trim_right_blanks(std::string_view(col.valor, length)).size();
  col.valor[length] = '\0';
  col.value_length = static_cast<int32_t>(length);
}

// The column's value as text in valor, from the variable its define filled.
void finish_value(Process& p, int igene, int icursor, Cda* cda, int position, ColumnEntry& col,
                  bool full_trace) {
  size_t length;
  if (col.indicador == -1) {
    length = 0;
  } else if (col.dbtype == oci::FLOAT_EXT) {
    length = two_decimals(col.valor, MAX_ITEM_BUFFER_SIZE, col.dvalor);
  } else if (col.dbtype == oci::INTEGER_EXT) {
    length =
        static_cast<size_t>(std::to_chars(col.valor, col.valor + 12, col.ivalor).ptr - col.valor);
  } else if (col.bound_length > 0) {
    int capacity = col.bound_length;
    if (col.rcode == oci::VALUE_TRUNCATED && capacity < MAX_ITEM_BUFFER_SIZE) [[unlikely]] {
      // Longer than its described size: read again into the whole value buffer.
      col.written_extent = static_cast<int32_t>(sizeof col.valor);
      if (oreadtext(cda, position, col.valor, MAX_ITEM_BUFFER_SIZE, &col.dsize) == 0) {
        capacity = MAX_ITEM_BUFFER_SIZE;
        if (col.dsize >= 0 && col.dsize < capacity) col.rcode = 0;
      }
    }
    if (col.rcode == oci::VALUE_TRUNCATED) [[unlikely]] {
      // The returned length is the value's whole length, when the driver knows it.
      length = strnlen(col.valor, static_cast<size_t>(capacity - 1));
      log_cut_value(p, igene, icursor, col.nombre, static_cast<long long>(capacity - 1),
                    static_cast<long long>(col.dsize));
    } else {
      length = static_cast<size_t>(col.dsize);  // the returned length
    }
  } else {
    length = 0;  // a CLOB or BLOB: read with the document functions
  }
  // Numbers are formatted here, not by the fetch: their text is what the release clears.
  col.written_extent = std::max(col.written_extent, static_cast<int32_t>(length + 1));
  col.valor[length] = '\0';
  if (full_trace) [[unlikely]]
    slot_log1f(p, igene, "obtiene [%s] [%s] \n", col.nombre, std::string(shown_value(col)).c_str());
  trim_value(col, length);
  if (p.settings.ansitooem) [[unlikely]] {
    if (full_trace) slot_log1f(p, igene, "\t\trevisa oem: [%s] ", col.valor);
    for (int k = 0; k < col.value_length; ++k)
      col.valor[k] = static_cast<char>(p.tabla_ansi_oem[static_cast<unsigned char>(col.valor[k])]);
    if (full_trace) slot_log1f(p, igene, " [%s] \n", col.valor);
    trim_value(col, static_cast<size_t>(col.value_length));
  }
}

}  // namespace

FetchOutcome fetch_oracle(Process& p, int igene, int icursor) {
  WorkArea* a = p.cursor[icursor].area;
  Cda* cda = cursor_cda(a);
  const int ncol = a->ncol > 0 ? a->ncol : 0;
  // Formatted only when written: every row passes here.
  const bool full_trace = p.io_test() == 1;
  if (full_trace)
    slot_log1f(p, igene, "daxdb_fecth. revisa cursor[%d].area->cda.rc(%d)\n", icursor, cda->rc);
  if (cda->rc != 0) return {FetchStatus::no_row, ncol};
  if (full_trace) slot_log1f(p, igene, "daxdb_fecth. hace el ofetch icursor=%d\n", icursor);
  if (ofetch(cda) != 0) {
    slot_log1f(p, igene,
               "daxdb_fecth. error ofetch cursor[%d].area->cda.rc(%d), NO_DATA_FOUND(%d), "
               "NULL_VALUE_RETURNED(%d)\n",
               icursor, cda->rc, oci::NO_DATA_FOUND, oci::NULL_VALUE_RETURNED);
    switch (cda->rc) {
      case oci::NULL_VALUE_RETURNED:
      case oci::VALUE_TRUNCATED:
        // The row came: the code is the row's, never the next fetch's.
        cda->rc = 0;
        break;
      case oci::NO_DATA_FOUND:
        return {FetchStatus::no_row, ncol};
      case oci::FETCH_OUT_OF_SEQUENCE:
        oci_error_cursor(p, igene, icursor, cda, "");
        return {FetchStatus::product_error, ncol};
      default:
        note_for_page(strprintf("<br> cda.rc=%d <br>\n", cda->rc));
        oci_error_cursor(p, igene, icursor, cda, a->ssql);
        return {FetchStatus::product_error, ncol};
    }
  }
  if (full_trace) slot_log1f(p, igene, "daxdb_fecth. columnas: %d\n", ncol);
  for (int i = 0; i < ncol; ++i)
    finish_value(p, igene, icursor, cda, i + 1, a->sql_def[i], full_trace);
  if (full_trace) {
    std::string joined;
    for (int i = 0; i < ncol; ++i) (joined += shown_value(a->sql_def[i])) += "|";
    slot_log1f(p, igene, "daxdb_fetch. icursor=(%d) [%s]\n", icursor, joined.c_str());
  }
  return {FetchStatus::row, ncol};
}

}  // namespace ketu
