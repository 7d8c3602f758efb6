// The Oracle side of a bound lookup (the login): the values bound to the statement's
// markers, the first row read as text.
#include <cstring>
#include <memory>

#include "db/oracle/oracle.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

LookupOutcome oracle_first_row(Process& p, int igene, int icursor, const BoundQuery& query) {
  WorkArea* a = p.cursor[icursor].area;
  Cda* cda = cursor_cda(a);
  // The markers' text, never the values: a failing lookup's sql.log entry must not
  // show a password.
  std::snprintf(a->ssql, sizeof a->ssql, "%s", query.sql.c_str());
  a->ncol = -1;
  LookupOutcome out;
  std::lock_guard statement(oracle_session(p).statement_lock);
  out.exec_rc = oparse(cda, a->ssql);
  for (size_t i = 0; out.exec_rc == 0 && i < query.params.size(); ++i)
    out.exec_rc = obndrn(cda, static_cast<int>(i + 1), query.params[i].data(),
                         static_cast<int>(query.params[i].size()));
  if (out.exec_rc == 0) out.exec_rc = oexec(cda);
  if (out.exec_rc != 0) {
    oci_error_cursor(p, igene, icursor, cda, a->ssql);
    return out;
  }
  // Values read whole up to the value buffer, each in a buffer of its own.
  struct Value {
    char text[MAX_ITEM_BUFFER_SIZE];
    int16_t indicator;
    long length;
    uint16_t rcode;
  };
  std::vector<std::unique_ptr<Value>> values;
  for (int position = 1; cda->ft == oci::FT_SELECT; ++position) {
    if (odescr(cda, position, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr) != 0)
      break;
    Value& v = *values.emplace_back(std::make_unique<Value>());
    if (odefin(cda, position, v.text, sizeof v.text, oci::STRING_EXT, -1, &v.indicator, &v.length,
               &v.rcode) != 0) {
      oci_error_cursor(p, igene, icursor, cda, a->ssql);
      return out;
    }
  }
  out.fetch_rc = values.empty() ? oci::NO_DATA_FOUND : ofetch(cda);
  if (out.fetch_rc == 0 || out.fetch_rc == oci::NULL_VALUE_RETURNED ||
      out.fetch_rc == oci::VALUE_TRUNCATED) {
    out.row.emplace();
    for (const auto& v : values)
      out.row->emplace_back(v->indicator == -1 ? std::string_view() : trim_right_blanks(v->text));
  } else if (out.fetch_rc != oci::NO_DATA_FOUND) {
    oci_error_cursor(p, igene, icursor, cda, a->ssql);
  }
  oparse(cda, "commit work");  // the row's snapshot is not kept open on the logon
  oexec(cda);
  return out;
}

}  // namespace ketu
