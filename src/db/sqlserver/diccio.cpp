// The SQL Server entries of daxdb_diccio: name, kind (N for DB-Library's decimal,
// numeric and 38, A for the rest) and maximum length of each column of the result.
#include "db/product.h"
#include "db/sqlserver/sqlserver.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

void diccio_sqlserver(Process& p, int igene, const WorkArea& a, DiccioEntries& out) {
  for (int i = 0; i < a.ncolumnas && i < MDEF; ++i) {
    const ColumnEntry& c = a.sql_def[i];
    const bool number = c.dbtype == 38 || c.dbtype == 106 || c.dbtype == 108;
    out.emplace_back(std::to_string(i),
                     std::string(trim_right_blanks(
                         strprintf("%s~%s~%d", c.nombre, number ? "N" : "A", c.precision))));
  }
}

}  // namespace ketu
