// Document calls of several slots at once, each on its own row, through FreeTDS
// DB-Library on the TDS stand-in, a connection per cursor and one more for each store:
// every document comes back whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "db/sqlserver/call.h"
#include "document_pages.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"
#include "tds_standin.h"

namespace ketu {
namespace {

using testing::ScratchRoot;
using testing::TdsStandin;

TEST(DocumentThreads, SqlServerSlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  if (!testing::make_docs(db, "image") || access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no sqlite3 client or python3";
  TdsStandin standin(db, root.str() + "/port");
  ASSERT_NE(standin.port(), 0) << "the TDS stand-in did not start";
  Process p;
  testing::prepare_process(p, root.str(), 8, 20);
  p.settings.tipobd = SQLSERVER;
  env_put("WWW_SERVIDOR", "127.0.0.1:" + std::to_string(standin.port()));
  env_put("WWW_NOMBREBD", "ketudb");
  env_put("WWW_USERBD", "ketu");
  env_put("WWW_PASSWD", "pw");
  abrir_bd_sql(p);

  testing::pages_store_and_read(p, root.str(), 4, 10);
  // The login record lives as long as a worker; this process goes on without it.
  dbloginfree(static_cast<LOGINREC*>(p.sqlserver->glogin));
  p.sqlserver->glogin = nullptr;
  handler_process = nullptr;
  for (const char* name : {"WWW_SERVIDOR", "WWW_NOMBREBD", "WWW_USERBD", "WWW_PASSWD"})
    env_unset(name);
}

}  // namespace
}  // namespace ketu
