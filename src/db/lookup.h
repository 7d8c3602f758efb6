// The first row of a bound query (db/product.h), run on a slot's own cursor by the
// product the caller names.
#pragma once

#include "db/product.h"

namespace ketu {

// Nothing (no row) for a cursor without its area, a value holding a NUL byte, or a
// product with no lookups.
LookupOutcome first_row(Process& p, Product product, int igene, int icursor,
                        const BoundQuery& query);

}  // namespace ketu
