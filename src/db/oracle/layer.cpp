#include "db/oracle/oracle.h"

namespace ketu {

const ProductLayer oracle_layer = {
    .name = "Oracle",
    .open_process = Abrir_bd,
    .forget_inherited = forget_inherited_oracle,
    .open_cursor = cursor_oracle,
    .close_cursor = close_cursor_oracle,
    .free_area_handles = free_area_handles_oracle,
    .exec = exec_oracle,
    .fetch = fetch_oracle,
    .diccio = nullptr,  // the dictionary has no Oracle entries: the array stays as it was
    .first_row = oracle_first_row,
    .check_document = check_document_oracle,
    .store_document = store_document_oracle,
    .read_document = read_document_oracle,
    .read_image = nullptr,  // the image tables live in the SQL Server database
    .document_counts_rows = true,
};

}  // namespace ketu
