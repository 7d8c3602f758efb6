// Document calls of several slots at once, each on its own row, through the real SQLite
// ODBC driver with one connection per cursor: every document comes back whole.
#include <gtest/gtest.h>

#include <string>

#include "db/odbc/odbc.h"
#include "document_pages.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"

namespace ketu {
namespace {

using testing::ScratchRoot;

TEST(DocumentThreads, SlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  if (!testing::make_docs(db, "blob")) GTEST_SKIP() << "no sqlite3 client";
  Process p;
  testing::prepare_process(p, root.str(), 8, 20);
  p.settings.tipobd = ODBC;
  p.settings.origen = ODBC;
  p.settings.tipodbc = 2;  // a connection per cursor: SQLite's connections are not shared
  p.settings.icerrarcur = 1;
  env_unset("WWW_DSNE");
  env_put("WWW_DSN", "Driver=SQLite3;Database=" + db + ";Timeout=60000");
  abrir_bd_odbc(p);

  testing::pages_store_and_read(p, root.str(), 4, 15);
  env_unset("WWW_DSN");
}

}  // namespace
}  // namespace ketu
