// daxdb_fetch: the next row of a cursor's statement, by the connection that ran it.
// Values stay in the cursor's column entries; the binding copies them into the
// caller's array, so nothing is built per row here.
#include "db/cursors.h"
#include "db/product.h"
#include "db/routing.h"
#include "module/host.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "query/statements.h"

namespace ketu {

CursorArgument find_cursor(Process& p, Host& host, std::string_view cursor_arg,
                           const char* function) {
  CursorArgument c;
  c.icursor = leading_number(cursor_arg);
  if (!cursor_in_table(p, c.icursor)) return c;
  const CursorEntry& e = p.cursor[c.icursor];
  c.igene = e.igene.load();
  if (c.igene == 0) return c;
  c.call = SlotCall(p, c.igene);
  // The cursor may have changed hands before its slot was held.
  if (c.call.no_longer_callers() || e.igene.load() != c.igene) {
    c.igene = 0;
    return c;
  }
  // A cursor is its session's client's: anyone else is answered as for a cursor no
  // session holds, and touches nothing.
  const char* why = "";
  switch (slot_access(p, host, c.igene, &why)) {
    case SlotAccess::allowed:
      return c;
    case SlotAccess::refused:
      refuse_unbound_call(p, host, function, c.igene, why);
      break;
    case SlotAccess::not_open:
      break;
  }
  c.call.not_the_owner();
  c.igene = 0;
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
  const CursorArgument c = find_cursor(p, host, cursor_arg, "daxdb_fetch");
  const long long icursor = c.icursor;
  // The traces of every row test their level here first: the call of the trace
  // itself, its arguments gathered, costs more than the rest of a quiet fetch's checks.
  const bool traced = p.io_test() == 1;
  if (traced && icursor != 0)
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
  const int ic = static_cast<int>(icursor);
  if (e->refused) {
    r.code = "10";  // nothing ran; what an earlier statement left is not this one's
    r.row = RowView{e->area, 0, true};
    return r;
  }
  // The connection that ran the cursor's statement reads its rows.
  const ProductLayer* l = layer(fetch_product(p.settings, e->hacer_odbc));
  if (!l || !l->fetch) {
    r.code = "10";  // no layer of this process can have run it
    return r;
  }
  const FetchOutcome got = l->fetch(p, igene, ic);
  print_page_notes(host);
  if (got.status != FetchStatus::row) {
    r.code = got.status == FetchStatus::no_row ? "10" : "13";
    r.row = RowView{e->area, got.ncol, true};
    return r;
  }
  r.row = RowView{e->area, got.ncol, false};
  if (p.io_test() == 2) {
    std::string line = strprintf("%s. fetch (%.2d) ", time_hhmmss(local_now()).c_str(), ic);
    for (int i = 0; i < r.row.ncol; ++i) (line += shown_value(r.row.area->sql_def[i])) += " | ";
    slot_log2(p, igene, line + "\n");
  }
  if (traced) slot_log1(p, igene, "daxdb_fetch.   retorna[]\n");
  r.code = "";
  return r;
}

}  // namespace ketu
