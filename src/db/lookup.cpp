#include "db/lookup.h"

#include "db/cursors.h"
#include "db/odbc_lookup.h"
#include "module/process.h"

namespace ketu {

LookupOutcome first_row(Process& p, int igene, int icursor, const BoundQuery& query) {
  if (!cursor_in_table(p, icursor) || !p.cursor[icursor].area) return {};
  switch (p.settings.tipobd) {
    case ODBC:
      return odbc_first_row(p, igene, icursor, query);
    default:
      // SQL Server, Oracle and the AS/400 answer through their own layers once built.
      return {};
  }
}

}  // namespace ketu
