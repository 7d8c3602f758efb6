// oci_error_cursor: the report of a failed call on a cursor. The code stays in cda.rc
// (the page's $daxrc); the text goes to serror, the page when WWW_DESARROLLO is 1, the
// session log and sql.log.
#include <cstring>

#include "db/oracle/oracle.h"
#include "module/page_notes.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {

void oci_error_cursor(Process& p, int igene, int icursor, Cda* cda, const char* statement) {
  status_product_error(Product::oracle);
  WorkArea* a = p.cursor[icursor].area;
  char msg[5120];
  oerhms(cda, msg, sizeof msg);
  // An out-of-sequence fetch says nothing new: the statement's own error stays.
  if (cda->rc != oci::FETCH_OUT_OF_SEQUENCE) {
    const size_t n = strnlen(msg, sizeof a->serror - 1);
    std::memcpy(a->serror, msg, n);
    a->serror[n] = '\0';
    if (desarrollo())
      note_for_page(
          strprintf("\noci_error_cursor. Error de Oracle. rc(%d), msg -> %s\n<br>sql -> %s\n\n",
                    cda->rc, msg, statement));
  }
  const std::string text =
      strprintf("oci_error_cursor. Error de Oracle. rc(%d), msg ->%s\nsql -> %s\n\n", cda->rc, msg,
                statement);
  slot_log1(p, igene, text);
  sql_log_entry(p, igene, text + dated_header(52));
}

}  // namespace ketu
