#include "as400/as400.h"

namespace ketu {

const ProductLayer as400_layer = {
    .name = "AS/400",
    .diccio = diccio_as400,
};

}  // namespace ketu
