// The Oracle product: a logon for the process, a cursor of the call layer per cursor
// opening, the statement and fetch branches, and documents as BLOBs over a session of
// their own. Its operations table is oracle_layer.
#pragma once

#include "db/product.h"

namespace ketu {

// Documents: the file into the BLOB column of the row, and the column's bytes into the
// call's sink, each in pieces over the transfer session.
DocResult store_document_oracle(DocumentCall& c);
DocResult read_document_oracle(DocumentCall& c);

// Only the document operations, until the statement layer fills the whole table.
extern const ProductLayer oracle_documents_layer;

}  // namespace ketu
