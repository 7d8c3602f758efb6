// The connection string of the Oracle call layer: what the driver manager reads back
// must be the settings' values whatever characters they hold.
#include <gtest/gtest.h>

#include "db/oracle/oci/logon.h"

namespace ketu {
namespace {

TEST(OracleConnectString, SettingsBecomeAttributes) {
  struct Case {
    OracleLogon logon;
    const char* with_password;
    const char* shown;
  } cases[] = {
      {{"scott", "tiger", "ORCL"},
       "DSN=ORCL;UID=scott;PWD=tiger;",
       "DSN=ORCL;UID=scott;PWD=xxxxx;"},
      {{"u", "a;b", "ORCL"}, "DSN=ORCL;UID=u;PWD={a;b};", "DSN=ORCL;UID=u;PWD=xxxxx;"},
      {{"u", "x}y{z=", "ORCL"}, "DSN=ORCL;UID=u;PWD={x}}y{z=};", "DSN=ORCL;UID=u;PWD=xxxxx;"},
      {{"u", "", "Driver=PG;Server=localhost"},
       "Driver=PG;Server=localhost;UID=u;PWD=;",
       "Driver=PG;Server=localhost;UID=u;PWD=xxxxx;"},
      {{"u;v", "p", "Driver=PG;"}, "Driver=PG;UID={u;v};PWD=p;", "Driver=PG;UID={u;v};PWD=xxxxx;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oracle_connect_string(c.logon), c.with_password);
    EXPECT_EQ(oracle_connect_string(c.logon, false), c.shown);
  }
}

TEST(OracleLogon, UnknownDataSourceGivesTheDriverManagersReason) {
  OdbcLogon l = odbc_logon({"u", "p", "ketu_no_such_source"});
  EXPECT_FALSE(l.connected());
  EXPECT_NE(l.native, 0);
  EXPECT_NE(l.reason.find("IM002"), std::string::npos) << l.reason;
  odbc_logoff(l);
}

}  // namespace
}  // namespace ketu
