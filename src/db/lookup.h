// The first row of a query whose values enter as bound parameters, run on a slot's own
// cursor by the product the process serves: what the login and the translation ask of
// a database. The page's values never become statement text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ketu {

struct Process;

struct BoundQuery {
  std::string sql;                  // with one ? marker per parameter
  std::vector<std::string> params;  // character values, in marker order
};

using Row = std::vector<std::string>;

struct LookupOutcome {
  int exec_rc = 0;   // the product's answer to the statement, and to the read of its
  int fetch_rc = 0;  // first row: for the callers' traces
  // The columns of the first row, trailing blanks removed (NULL as ""); nullopt when
  // there is no row, when the statement failed (the product layer has then written the
  // cursor's error and its sql.log entry), or when no layer of this process runs it.
  std::optional<Row> row;
};

LookupOutcome first_row(Process& p, int igene, int icursor, const BoundQuery& query);

}  // namespace ketu
