/*
 * Formats SQL log lines, each ending in its own newline so they can be joined, and passes finished
 * text to the process trace.
 */
#include "module/sql_log.h"

#include "module/page_variables.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {

// The page is looked up during this call, not when the lines were built.
void sql_log_entry(const Process& p, int igene, std::string_view lines) {
  p.trace.error_log_entry(lines, page_of(p, igene));
}

std::string bracketed_sql_line(const char* statement) {
  return strprintf("sql: [%s]\n", statement);
}

std::string bare_sql_line(const char* statement) {
  return strprintf("sql: %s\n", statement);
}

std::string dberr_line(int code, const char* message) {
  return strprintf("dberr: %d  [%s]\n", code, message);
}

}  // namespace ketu
