// The SQLite driver under request threads. SQLite keeps memory statistics by default,
// under one mutex of the whole process taken on every allocation; with several
// threads on their own connections that mutex, not the databases, sets the pace (pages
// at 8 threads ran no faster than at 1). Nothing of ketu reads the statistics, so they
// are switched off before the driver's first connection starts SQLite; a library that
// started SQLite before leaves it as it is (the call is refused then).
#include <dlfcn.h>
#include <strings.h>

#include <string>

#include "db/odbc/call.h"
#include "platform/environment.h"

namespace ketu {

bool names_sqlite_driver(const std::string& dsn) {
  for (size_t i = 0; i + 6 <= dsn.size(); ++i)
    if (strncasecmp(dsn.c_str() + i, "sqlite", 6) == 0) return true;
  return false;
}

void prepare_sqlite_for_threads(const std::string& dsn) {
  if (!names_sqlite_driver(dsn) || env_get("KETU_SQLITE_MEMSTATUS") == "1") return;
  void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!library) return;
  using Config = int (*)(int, ...);
  constexpr int SQLITE_CONFIG_MEMSTATUS = 9;
  if (auto config = reinterpret_cast<Config>(::dlsym(library, "sqlite3_config")))
    config(SQLITE_CONFIG_MEMSTATUS, 0);
  // The library stays loaded: the driver uses it for the life of the process.
}

}  // namespace ketu
