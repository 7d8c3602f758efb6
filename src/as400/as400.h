// The AS/400 link. Its frames, statements and row batches arrive with their layer;
// what it has today are the dictionary entries of its results.
#pragma once

#include "db/product.h"

namespace ketu {

void diccio_as400(Process& p, int igene, const WorkArea& a, DiccioEntries& out);

extern const ProductLayer as400_layer;

}  // namespace ketu
