// Document calls of several slots at once, each on its own row, through the real SQLite
// ODBC driver with one connection per cursor: every document comes back whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/odbc/odbc.h"
#include "documents/documents.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::RecordingHost;
using testing::ScratchRoot;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DocumentThreads, SlotsStoreAndReadTheirOwnRowsAtOnce) {
  ScratchRoot root;
  const std::string db = root.str() + "/docs.db";
  const std::string create = "sqlite3 " + db +
                             " 'CREATE TABLE docs (IDENTI integer, DOC blob); INSERT INTO docs "
                             "VALUES (1, NULL), (2, NULL), (3, NULL), (4, NULL);'";
  if (std::system(create.c_str()) != 0) GTEST_SKIP() << "no sqlite3 client";
  Process p;
  testing::prepare_process(p, root.str(), 8, 20);
  p.settings.tipobd = ODBC;
  p.settings.origen = ODBC;
  p.settings.tipodbc = 2;  // a connection per cursor: SQLite's connections are not shared
  p.settings.icerrarcur = 1;
  env_unset("WWW_DSNE");
  env_put("WWW_DSN", "Driver=SQLite3;Database=" + db + ";Timeout=60000");
  abrir_bd_odbc(p);

  constexpr int kPages = 4, kRounds = 15;
  std::vector<std::string> sessions;
  RecordingHost setup;
  for (int t = 0; t < kPages; ++t) sessions.push_back(daxdb_sesion(p, setup));
  std::vector<std::thread> pages;
  for (int t = 0; t < kPages; ++t)
    pages.emplace_back([&, t] {
      RecordingHost host;
      const std::string in = root.str() + "/in" + std::to_string(t);
      const std::string out = root.str() + "/out" + std::to_string(t);
      const std::string row = std::to_string(t + 1);
      for (int i = 0; i < kRounds; ++i) {
        std::string bytes(static_cast<size_t>(t * 5000 + i * 1777), '\0');
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 31 + t + i);
        std::ofstream(in, std::ios::binary) << bytes;
        ASSERT_EQ(daxdb_graba_grafico(p, host, {sessions[t], "docs", "DOC", row, in, ""}),
                  DocAnswer::done)
            << host.globals["daxtxt"];
        ASSERT_EQ(daxdb_lee_grafico(p, host, {sessions[t], "docs", "DOC", row, out, ""}),
                  DocAnswer::done)
            << host.globals["daxtxt"];
        ASSERT_EQ(file_bytes(out), bytes) << "page " << t << " round " << i;
      }
    });
  for (std::thread& page : pages) page.join();
  for (const std::string& s : sessions) daxdb_end(p, setup, s);
  env_unset("WWW_DSN");
}

}  // namespace
}  // namespace ketu
