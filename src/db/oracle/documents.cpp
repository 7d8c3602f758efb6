// Documents as BLOBs: not built yet; every call answers that the product cannot do it.
#include "db/oracle/oracle.h"

namespace ketu {

DocResult store_document_oracle(DocumentCall&) {
  return DocResult::failed;
}
DocResult read_document_oracle(DocumentCall&) {
  return DocResult::failed;
}

}  // namespace ketu
