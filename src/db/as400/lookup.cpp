// The AS/400 side of a lookup (the sign-in): the listener takes statement text only, so
// each value enters as a quoted literal, sent and read through the link's own statement
// and fetch steps; the first row is the answer.
#include <cstring>

#include "db/as400/as400.h"
#include "db/as400/statement.h"
#include "module/process.h"

namespace ketu {
namespace {

// A value as a literal the listener reads back as that value. A quote inside it is
// doubled, and so is every byte the link's table sends as the quote: the built-in one
// sends the backtick as the EBCDIC apostrophe, so a lone backtick would end the literal
// on the AS/400 (whether this side translates or the listener does, with its own copy
// of the code page).
std::string link_literal(const As400Link& link, const std::string& value) {
  const auto& to_ebcdic = link.tables.tabla_ansi_ebcdic;
  const unsigned char quote = to_ebcdic['\''];
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'' || to_ebcdic[static_cast<unsigned char>(c)] == quote) out += c;
  }
  return out + "'";
}

// The query with each ? marker replaced by its value as a literal.
std::string with_literals(const As400Link& link, const BoundQuery& query) {
  std::string out;
  size_t next = 0;
  for (char c : query.sql) {
    if (c == '?' && next < query.params.size())
      out += link_literal(link, query.params[next++]);
    else
      out += c;
  }
  return out;
}

}  // namespace

LookupOutcome first_row_as400(Process& p, int igene, int icursor, const BoundQuery& query) {
  LookupOutcome out;
  WorkArea* a = p.cursor[icursor].area;
  // The markers' text, never the values: a failing lookup's sql.log entry and the
  // traces must not show a password.
  std::snprintf(a->ssql, sizeof a->ssql, "%s", query.sql.c_str());
  a->ncol = -1;
  a->ncolumnas = -1;
  if (!p.as400) return out;
  // A NUL byte would end the literal on the listener's side short of its frame.
  for (const std::string& value : query.params)
    if (value.find('\0') != std::string::npos) return out;
  const std::string statement = with_literals(*p.as400, query);
  if (statement.size() > static_cast<size_t>(MAX_STATEMENT)) return out;
  a->error = 0;
  a->serror[0] = '\0';
  p.cursor[icursor].top = 0;
  if (!run_on_link(p, igene, icursor, statement, HACER_AS400, &query.sql)) {
    out.exec_rc = a->error;
    return out;
  }
  out.exec_rc = 1;
  const FetchOutcome row = fetch_as400(p, igene, icursor);
  out.fetch_rc = row.status == FetchStatus::row ? 1 : a->error;
  if (row.status != FetchStatus::row) return out;
  out.row.emplace();
  for (int i = 0; i <= a->ncolumnas && i < MDEF; ++i)
    out.row->emplace_back(a->sql_def[i].valor, static_cast<size_t>(a->sql_def[i].value_length));
  return out;
}

}  // namespace ketu
