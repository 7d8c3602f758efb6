#include "db/lookup.h"

#include "db/cursors.h"
#include "module/process.h"

namespace ketu {

LookupOutcome first_row(Process& p, Product product, int igene, int icursor,
                        const BoundQuery& query) {
  if (!cursor_in_table(p, icursor) || !p.cursor[icursor].area) return {};
  // A stored name or key never holds a NUL byte, and a driver may end the value there
  // and find another row.
  for (const std::string& value : query.params)
    if (value.find('\0') != std::string::npos) return {};
  const ProductLayer* l = layer(product);
  if (!l || !l->first_row) return {};
  return l->first_row(p, igene, icursor, query);
}

}  // namespace ketu
