// The AS/400 entries of daxdb_diccio: name, type, length and scale of each column the
// listener described.
#include "db/as400/as400.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

void diccio_as400(Process& p, int igene, const WorkArea& a, DiccioEntries& out) {
  slot_log1(p, igene, "daxdb_diccio. dentro if tipobd=4\n");
  for (int i = 0; i <= a.ncolumnas && i < MDEF; ++i) {
    const ColumnEntry& c = a.sql_def[i];
    out.emplace_back(std::to_string(i),
                     std::string(trim_right_blanks(
                         strprintf("%s~%d~%d~%d", c.nombre, c.dbtype, c.precision, c.scale))));
  }
}

}  // namespace ketu
