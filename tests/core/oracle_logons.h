// The databases the Oracle layer's core tests log on to: SQLite always, the test
// cluster's PostgreSQL when KETU_PG_DSN names it (its role logs on with its password).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "db/oracle/oci/oci7.h"
#include "db/oracle/oracle.h"
#include "module/process.h"
#include "platform/environment.h"
#include "recording_host.h"

namespace ketu::testing {

struct OracleLogon {
  const char* name;
  std::string tns, user, password;
  const char* long_text;  // a column type whose described size a 5,000-byte value outgrows
  const char* document;   // the type of a document column
};

inline std::vector<OracleLogon> oracle_logons(const std::string& root) {
  std::vector<OracleLogon> out = {{"sqlite", "Driver=SQLite3;Database=" + root + "/t.db;Timeout=60000",
                                   "u", "p", "varchar(10)", "blob"}};
  if (const char* dsn = std::getenv("KETU_PG_DSN")) {
    OracleLogon pg{"postgresql", "", "", "", "text", "bytea"};
    const std::string rest = dsn;
    for (size_t from = 0; from < rest.size();) {
      size_t end = rest.find(';', from);
      if (end == std::string::npos) end = rest.size();
      const std::string a = rest.substr(from, end - from);
      if (a.rfind("UID=", 0) == 0)
        pg.user = a.substr(4);
      else if (a.rfind("PWD=", 0) == 0)
        pg.password = a.substr(4);
      else if (!a.empty())
        pg.tns += a + ";";
      from = end + 1;
    }
    out.push_back(pg);
  }
  return out;
}

// A process of the Oracle product logged on to l, as start-up makes it. False, with p
// untouched, when l cannot be reached (Abrir_bd would end the test process).
inline bool open_oracle_process(Process& p, const std::string& root, const OracleLogon& l) {
  Lda probe;
  const bool reachable = olog(&probe, l.user.c_str(), l.password.c_str(), l.tns.c_str()) == 0;
  ologof(&probe);
  if (!reachable) return false;
  prepare_process(p, root, 16, 40);
  p.settings.tipobd = ORACLE;
  env_put("WWW_TNS", l.tns);
  env_put("WWW_NOMBREBD", l.user);
  env_put("WWW_PASSWD", l.password);
  Abrir_bd(p);
  return true;
}

}  // namespace ketu::testing
