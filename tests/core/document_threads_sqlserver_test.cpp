// Document calls of several slots at once, each on its own row, through FreeTDS
// DB-Library on the TDS stand-in, a connection per cursor and one more for each store:
// every document comes back whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "document_pages.h"
#include "tds_standin.h"

namespace ketu {
namespace {

using testing::ScratchRoot;
using testing::SqlServerOnStandin;

TEST(DocumentThreads, SqlServerSlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  if (!testing::make_docs(db, "image") || access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no sqlite3 client or python3";
  SqlServerOnStandin server(root.str(), db, 8, 20);
  ASSERT_TRUE(server.started()) << "the TDS stand-in did not start";
  testing::pages_store_and_read(server.p, root.str(), 4, 10);
}

}  // namespace
}  // namespace ketu
