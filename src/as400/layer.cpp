#include "as400/as400.h"

namespace ketu {

// Documents over the link come with the document operations.
const ProductLayer as400_layer = {
    .name = "AS/400",
    .forget_inherited = forget_inherited_links,
    .exec = exec_as400,
    .fetch = fetch_as400,
    .diccio = diccio_as400,
};

}  // namespace ketu
