// The process state owns each product's part (its connections, the Oracle logon, the
// AS/400 link); they are complete types here, so the state is made and dropped here.
// The ODBC connections are the exception: they are freed inside the ODBC layer
// (FreeOdbcConnections), so no ODBC type reaches this file.
#include "db/as400/link.h"
#include "db/oracle/oracle.h"
#include "db/sqlserver/sqlserver.h"
#include "module/process.h"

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

}  // namespace ketu
