// The SQL Server side of a lookup (login, translation): DB-Library sends statement
// text only, so each value enters as a quoted literal with its quotes doubled; the
// first row is read whole.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/sqlserver/call.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

std::string quoted(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The query with each ? marker replaced by its value, quoted.
std::string with_literals(const BoundQuery& query) {
  std::string out;
  size_t next = 0;
  for (char c : query.sql) {
    if (c == '?' && next < query.params.size())
      out += quoted(query.params[next++]);
    else
      out += c;
  }
  return out;
}

std::string column_text(DBPROCESS* db, int column) {
  const BYTE* data = dbdata(db, column);
  const DBINT length = dbdatlen(db, column);
  if (!data || length <= 0) return {};
  std::vector<char> text(static_cast<size_t>(std::max<DBINT>(length + 10, 64)) + 1);
  const int n = convert_to_text(db, dbcoltype(db, column), data, length, text.data(),
                                static_cast<int>(text.size()));
  return n > 0 ? std::string(trim_right_blanks(std::string_view(text.data(), n))) : std::string();
}

}  // namespace

LookupOutcome sqlserver_first_row(Process& p, int igene, int icursor, const BoundQuery& query) {
  WorkArea* a = p.cursor[icursor].area;
  LookupOutcome out;
  out.exec_rc = FAIL;
  // The markers' text, never the values: a failing lookup's sql.log entry must not
  // show a password.
  std::snprintf(a->ssql, sizeof a->ssql, "%s", query.sql.c_str());
  a->ncolumnas = -1;
  // A NUL byte would end the statement text inside a quoted value.
  for (const std::string& value : query.params)
    if (value.find('\0') != std::string::npos) return out;
  if (!ensure_sqlserver_connection(p, igene, icursor)) return out;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", query.sql.c_str());
  DBPROCESS* db = cursor_dbproc(a);
  dbcancel(db);
  const std::string text = with_literals(query);
  RETCODE rc = dbcmd(db, text.c_str());
  if (rc == SUCCEED) rc = dbsqlexec(db);
  if (rc == SUCCEED) rc = dbresults(db);
  out.exec_rc = rc;
  if (rc != SUCCEED) {
    if (a->error == 0) report_library_error(p, igene, icursor, "dbsqlexec");
    dbcancel(db);
    return out;
  }
  const int ncol = dbnumcols(db);
  const STATUS row = ncol > 0 ? dbnextrow(db) : NO_MORE_ROWS;
  out.fetch_rc = row;
  if (row == REG_ROW) {
    out.row.emplace();
    for (int c = 1; c <= ncol; ++c) out.row->push_back(column_text(db, c));
  } else if (row == FAIL) {
    report_library_error(p, igene, icursor, "dbnextrow");
  }
  dbcancel(db);
  return out;
}

}  // namespace ketu
