#include "db/sqlserver/sqlserver.h"

namespace ketu {

const ProductLayer sqlserver_layer = {
    .name = "SQL Server",
    .open_process = abrir_bd_sql,
    .forget_inherited = forget_inherited_sqlserver,
    .open_cursor = cursor_sqlserver,
    .close_cursor = close_cursor_sqlserver,
    .free_area_handles = free_area_handles_sqlserver,
    .exec = exec_sqlserver,
    .fetch = fetch_sqlserver,
    .diccio = diccio_sqlserver,
    .first_row = sqlserver_first_row,
    .check_document = check_document_sqlserver,
    .store_document = store_document_sqlserver,
    .read_document = read_document_sqlserver,
    .read_image = read_image_sqlserver,
};

}  // namespace ketu
