/*
 * Fills the operations table through which callers reach ODBC without seeing its types, and
 * defines the deleter for a process's connections.
 */
#include "db/odbc/layer.h"

#include "db/odbc/odbc.h"
#include "module/process.h"

namespace ketu {

// Defined here because delete needs the complete OdbcConnections type to run its destructor;
// db/odbc/odbc.h brings it in.
void FreeOdbcConnections::operator()(OdbcConnections* connections) const {
  delete connections;
}

const ProductLayer odbc_layer = {
    .name = "ODBC",
    .open_process = abrir_bd_odbc,
    .forget_inherited = forget_inherited_connections,
    .open_cursor = cursor_odbc,
    .close_cursor = close_cursor_odbc,
    .free_area_handles = free_area_handles_odbc,
    .exec = exec_odbc,
    .fetch = fetch_odbc,
    .diccio = diccio_odbc,
    .first_row = odbc_first_row,
    .check_document = check_document_odbc,
    .store_document = store_document_odbc,
    .read_document = read_document_odbc,
    .read_image = nullptr,  // the image tables live in the SQL Server database
};

}  // namespace ketu
