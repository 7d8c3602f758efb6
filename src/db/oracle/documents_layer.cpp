// The Oracle product's document operations, until its statements and cursors arrive:
// the rest of its table is left empty, and the callers say that no connection of
// this process can do what they ask.
#include "db/oracle/oracle.h"

namespace ketu {

const ProductLayer oracle_documents_layer{
    .name = "oracle",
    .store_document = store_document_oracle,
    .read_document = read_document_oracle,
};

}  // namespace ketu
