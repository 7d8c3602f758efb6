// The ODBC entries of daxdb_diccio: name, kind (N for the integer and floating types,
// A for the rest) and length of each column of the cursor's last result.
#include "db/odbc/call.h"
#include "db/product.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

void diccio_odbc(Process& p, int igene, const WorkArea& a, DiccioEntries& out) {
  slot_log1f(p, igene, "daxdb_diccio. dentro if tipobd=5. dcampo=%d\n", a.ncol);
  for (int i = 0; i < a.ncol; ++i) {
    const ColumnEntry& c = a.sql_def[i];
    const bool number = c.dbtype == SQL_INTEGER || c.dbtype == SQL_SMALLINT ||
                        c.dbtype == SQL_REAL || c.dbtype == SQL_DOUBLE || c.dbtype == SQL_TINYINT;
    out.emplace_back(std::to_string(i),
                     std::string(trim_right_blanks(
                         strprintf("%s~%s~%d", c.nombre, number ? "N" : "A", c.precision))));
    slot_log1f(p, igene, "daxdb_diccio. pone [%d]=[%s]\n", i, out.back().second.c_str());
  }
}

}  // namespace ketu
