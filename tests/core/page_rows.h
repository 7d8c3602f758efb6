// The rows a page reads with one statement on a new cursor, for the core tests that
// compare what pages read.
#pragma once

#include <string>
#include <vector>

#include "module/process.h"
#include "query/statements.h"
#include "recording_host.h"

namespace ketu::testing {

// Each row as its columns joined by "|". cursor, when given, gets the cursor's number.
// With note_failed_fetch, a fetch that ended the rows on a failure (a code other than
// "10", or the cursor's error set) adds a line "fetch failed <code>": a fetch that met a
// lost connection answers "10" as the end of the result would.
inline std::vector<std::string> page_rows(Process& p, RecordingHost& host, const std::string& s,
                                          const std::string& sql, std::string* cursor = nullptr,
                                          bool note_failed_fetch = false) {
  std::vector<std::string> out;
  const std::string c = *daxdb_exec(p, host, s, "0", sql);
  if (cursor) *cursor = c;
  for (;;) {
    FetchResult r = daxdb_fetch(p, host, c, true);
    if (r.code != "") {
      if (note_failed_fetch && (r.code != "10" || (r.row.area && r.row.area->error != 0)))
        out.push_back("fetch failed " + std::string(r.code));
      break;
    }
    std::string line;
    for (int i = 0; i < r.row.ncol; ++i) (line += r.row.area->sql_def[i].valor) += "|";
    out.push_back(line);
  }
  return out;
}

}  // namespace ketu::testing
