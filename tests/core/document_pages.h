// What the document thread tests share: the docs table in a new SQLite file, and pages
// of several slots storing and reading back their own documents at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/documents.h"
#include "module/process.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu::testing {

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The docs table with rows 1 to 4, DOC of the given type, in a new SQLite file.
inline bool make_docs(const std::string& db, const char* doc_type) {
  const std::string create = "sqlite3 " + db + " 'CREATE TABLE docs (IDENTI integer, DOC " +
                             doc_type + "); INSERT INTO docs VALUES (1, NULL), (2, NULL), " +
                             "(3, NULL), (4, NULL);'";
  return std::system(create.c_str()) == 0;
}

// npages pages, each with a session of its own, store and read back documents of their
// own sizes on their own rows, nrounds times, all at once.
inline void pages_store_and_read(Process& p, const std::string& root, int npages, int nrounds) {
  std::vector<std::string> sessions;
  RecordingHost setup;
  for (int t = 0; t < npages; ++t) sessions.push_back(daxdb_sesion(p, setup));
  std::vector<std::thread> pages;
  for (int t = 0; t < npages; ++t)
    pages.emplace_back([&, t] {
      RecordingHost host;
      const std::string in = root + "/in" + std::to_string(t);
      const std::string out = root + "/out" + std::to_string(t);
      const std::string row = std::to_string(t + 1);
      for (int i = 0; i < nrounds; ++i) {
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
}

}  // namespace ketu::testing
