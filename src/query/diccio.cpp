// daxdb_diccio: the name, kind and length of each column of a cursor's last result,
// in the form of the configured product.
#include <sqlext.h>

#include "db/cursors.h"
#include "module/host.h"
#include "module/process.h"
#include "platform/text.h"
#include "query/statements.h"

namespace ketu {

DiccioResult daxdb_diccio(Process& p, Host& host, std::string_view cursor_arg, bool dic_is_array) {
  DiccioResult r;
  const CursorArgument c = find_cursor(p, cursor_arg);
  if (const char* refused = refuse_cursor(p, host, c)) {
    r.code = refused;
    return r;
  }
  const long long icursor = c.icursor;
  const int igene = c.igene;
  r.touch_array = true;
  if (!dic_is_array) {
    slot_log1(p, igene, "daxdb_fecth. Detecta que no es un array y lo inicializa\n");
    r.make_array = true;
  }
  const WorkArea* a = p.cursor[icursor].area;
  auto add = [&](int i, std::string entry) {
    r.entries.emplace_back(std::to_string(i), std::string(trim_right_blanks(entry)));
  };
  switch (p.settings.tipobd) {
    case SQLSERVER:
      for (int i = 0; i < a->ncolumnas && i < MDEF; ++i) {
        const ColumnEntry& c = a->sql_def[i];
        const bool number = c.dbtype == 38 || c.dbtype == 106 || c.dbtype == 108;
        add(i, strprintf("%s~%s~%d", c.nombre, number ? "N" : "A", c.precision));
      }
      break;
    case DB400:
      slot_log1(p, igene, "daxdb_diccio. dentro if tipobd=4\n");
      for (int i = 0; i <= a->ncolumnas && i < MDEF; ++i) {
        const ColumnEntry& c = a->sql_def[i];
        add(i, strprintf("%s~%d~%d~%d", c.nombre, c.dbtype, c.precision, c.scale));
      }
      break;
    case ODBC:
      slot_log1f(p, igene, "daxdb_diccio. dentro if tipobd=5. dcampo=%d\n", a->ncol);
      for (int i = 0; i < a->ncol; ++i) {
        const ColumnEntry& c = a->sql_def[i];
        const bool number = c.dbtype == SQL_INTEGER || c.dbtype == SQL_SMALLINT ||
                            c.dbtype == SQL_REAL || c.dbtype == SQL_DOUBLE ||
                            c.dbtype == SQL_TINYINT;
        add(i, strprintf("%s~%s~%d", c.nombre, number ? "N" : "A", c.precision));
        slot_log1f(p, igene, "daxdb_diccio. pone [%d]=[%s]\n", i, r.entries.back().second.c_str());
      }
      break;
    default:
      break;
  }
  slot_log1f(p, igene, "daxdb_diccio. icursor=(%lld) [%s]\n", icursor, "");
  r.code = "";
  return r;
}

}  // namespace ketu
