#include "db/as400/as400.h"

namespace ketu {

// The image tables live in the SQL Server database: the link has no read_image.
const ProductLayer as400_layer = {
    .name = "AS/400",
    .open_process = open_process_as400,
    .forget_inherited = forget_inherited_links,
    .release_slot = release_link,
    .exec = exec_as400,
    .fetch = fetch_as400,
    .diccio = diccio_as400,
    .first_row = first_row_as400,
    .store_document = store_document_as400,
    .read_document = read_document_as400,
};

}  // namespace ketu
