// The entries of sql.log that name the page a slot serves, and the lines they are made
// of. Each product words its entries its own way (the statement in brackets or bare, a
// reason line, the driver's code), and operators read and search these files, so each
// keeps its wording: the builders only spare the callers the formats.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

struct Process;

// One entry: the dated header, the lines, and the page the slot is serving (page_of),
// its secret parameters masked.
void sql_log_entry(const Process& p, int igene, std::string_view lines);

// "sql: [<statement>]\n": SQL Server, the AS/400 link, the Oracle documents and the
// document calls.
std::string bracketed_sql_line(const char* statement);
// "sql: <statement>\n": the ODBC layer and the Oracle statements.
std::string bare_sql_line(const char* statement);
// "dberr: <code>  [<message>]\n": a failure's code and message, before its statement.
std::string dberr_line(int code, const char* message);

}  // namespace ketu
