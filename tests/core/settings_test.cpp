// Start-up settings: exact type names, clamped counts, defaults of empty values.
#include <gtest/gtest.h>

#include "module/settings.h"
#include "platform/environment.h"

namespace ketu {
namespace {

// Checks how start-up settings are read from environment variables. Database type names become
// numeric codes, counts are forced into range, and an empty value may take a default. The later
// tests set their variables through a scoped helper, run the readers on a fresh Settings object
// and compare its fields. The environment belongs to the whole process, so a case must clear its
// variables before the next one starts.
TEST(Settings, TypeNamesAreComparedExactly) {
  const std::pair<const char*, int> cases[] = {
      {"SQLSERVER", 1},   {"ORACLE", 2},
      {"MYSQL", 3},       {"DB400", 4},
      {"AS400", 4},       {"ODBC", 5},
      {"ODBC_DB2", 6},    {"ODBC_PROGRESS", 7},
      {"ODBC_ACCESS", 8}, {"ODBC_ORACLE", 9},
      {"sqlserver", 1},   {"ODBC ", 1},
      {"odbc", 1},        {"", 1},
      {"AS/400", 1},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(tipo_from_name(name), code) << name;
}

// Sets the variables for one case and clears them afterwards.
class ScopedEnv {
 public:
  // Keeps just the name pointers for the destructor, so the names must outlive the object; string
  // literals do.
  explicit ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      env_put(name, value);
      names_.push_back(name);
    }
  }
  ~ScopedEnv() {
    for (const char* name : names_) env_unset(name);
  }

 private:
  std::vector<const char*> names_;
};

TEST(Settings, CountsAreClampedAndEmptyValuesTakeTheirDefaults) {
  {
    // The count 1000 is cut to 400, "2x" is read as 2 from its leading digits, and the empty date
    // format becomes "dmy".
    ScopedEnv env{{"WWW_GLOBAL", "1000"},
                  {"WWW_CURSOR", "1"},
                  {"WWW_DATEFORMAT", ""},
                  {"WWW_TIPO_ODBC", "2x"},
                  {"KETU_SLOT_IDLE_SECONDS", "600"}};
    Settings s;
    read_database_settings(s);
    read_cursor_setting(s);
    read_session_settings(s);
    EXPECT_EQ(s.slot_idle_seconds, 600);
    EXPECT_EQ(s.nglobal, 400);
    EXPECT_EQ(s.ncursor, 1);
    EXPECT_EQ(s.dateformat, "dmy");
    EXPECT_EQ(s.tipodbc, 2);
    EXPECT_EQ(s.icerrarcur, 1);
  }
  {
    // Text without digits reads as 0 and negative counts rise to 0, while the empty isolation
    // stays empty because it has no default text.
    ScopedEnv env{{"WWW_GLOBAL", "abc"},
                  {"WWW_CURSOR", "-4"},
                  {"WWW_ANSITOOEM", "10"},
                  {"WWW_ISOLATION", ""},
                  {"KETU_SLOT_IDLE_SECONDS", "-30"}};
    Settings s;
    read_database_settings(s);
    read_cursor_setting(s);
    read_session_settings(s);
    EXPECT_EQ(s.slot_idle_seconds, 0);  // never taken back
    EXPECT_EQ(s.nglobal, 0);
    EXPECT_EQ(s.ncursor, 0);
    EXPECT_TRUE(s.ansitooem);
    EXPECT_EQ(s.isolation, "");
  }
  {
    ScopedEnv env{{"WWW_ROOT", std::string(150, 'r').c_str()}};
    EXPECT_EQ(read_root().size(), MAX_ROOT);
  }
  env_unset("WWW_ROOT");
  EXPECT_EQ(read_root(), DEFAULT_ROOT);
}

TEST(Settings, TheCompanionOfAnAs400IsOdbcThenSqlServer) {
  struct Case {
    const char *dsn, *dsne, *servidor;
    int tipobd1;
  };
  // Either DSN variable is enough for ODBC (5) and wins over a server name, which alone gives 1;
  // with none of them the companion stays 0.
  const Case cases[] = {
      {"DSN=x", "", "srv", 5}, {"", "DSN=y;PWD=X;", "srv", 5}, {"", "", "srv", 1}, {"", "", "", 0}};
  for (const Case& c : cases) {
    ScopedEnv env{{"WWW_DSN", c.dsn}, {"WWW_DSNE", c.dsne}, {"WWW_SERVIDOR", c.servidor}};
    Settings s;
    s.tipobd = DB400;
    choose_companion(s);
    EXPECT_EQ(s.tipobd1, c.tipobd1) << c.dsn << "|" << c.dsne << "|" << c.servidor;
    // The same variables must leave a main type other than DB400 without a companion.
    s.tipobd = ODBC;
    s.tipobd1 = 0;
    choose_companion(s);
    EXPECT_EQ(s.tipobd1, 0);
  }
}

}  // namespace
}  // namespace ketu
