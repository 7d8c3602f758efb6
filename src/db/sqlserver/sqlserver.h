// SQL Server through DB-Library. The statements, rows and login of this product arrive
// with its client library; what it has today are the dictionary entries of its results.
#pragma once

#include "db/product.h"

namespace ketu {

void diccio_sqlserver(Process& p, int igene, const WorkArea& a, DiccioEntries& out);

extern const ProductLayer sqlserver_layer;

}  // namespace ketu
