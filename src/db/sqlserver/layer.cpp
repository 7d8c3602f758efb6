#include "db/sqlserver/sqlserver.h"

namespace ketu {

const ProductLayer sqlserver_layer = {
    .name = "SQL Server",
    .diccio = diccio_sqlserver,
};

}  // namespace ketu
