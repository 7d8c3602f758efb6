#include "module/process.h"

#include "db/as400/link.h"
#include "db/odbc/odbc.h"
#include "db/oracle/oracle.h"
#include "db/sqlserver/sqlserver.h"

namespace ketu {

Process::Process() = default;

Process::~Process() {
  for (CursorEntry& e : cursor) {
    free_area(e.area);
    free_buf400(e.buf400);
  }
  for (General& g : general) {
    if (g.search_file) std::fclose(g.search_file);
  }
}

Process& process() {
  // Never destroyed: request threads and exit handlers may still reach it.
  static Process* const the_process = new Process;
  return *the_process;
}

}  // namespace ketu
