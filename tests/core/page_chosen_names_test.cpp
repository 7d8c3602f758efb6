// Names a page can choose that end up in a path or a statement: the slot INI file's
// name and the database of a SQL Server session.
#include <gtest/gtest.h>

#include <string>

#include "db/database_name.h"
#include "module/config_files.h"

namespace ketu {
namespace {

TEST(SlotIniName, OnlyAPlainFileNameOfConfig) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"daxbase", true},
      {"otro.v2", true},
      {"ñandú", true},
      {"", false},
      {"..", false},
      {"../evil", false},
      {"a..b", false},
      {"sub/otro", false},
      {"/etc/passwd", false},
      {"sub\\otro", false},
      {std::string("otro\0x", 6), false},
      {std::string(256, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_file_name(c.name), c.plain) << c.name;
}

TEST(UseDatabase, TheNameIsAQuotedIdentifierOrRefused) {
  struct Case {
    std::string name;
    const char* statement;  // nullptr: refused
  };
  const Case cases[] = {
      {"ketudb", "use [ketudb]"},
      {"ketudb  \r\n", "use [ketudb]"},
      {"db; UPDATE t SET a = 1", "use [db; UPDATE t SET a = 1]"},
      {"a]b", "use [a]]b]"},
      {"a] DROP TABLE t --", "use [a]] DROP TABLE t --]"},
      {"", nullptr},
      {"   ", nullptr},
      {"db\nUPDATE t", nullptr},
      {std::string("db\0x", 4), nullptr},
      {std::string(129, 'd'), nullptr},
  };
  EXPECT_EQ(use_database_statement(std::string(128, 'd')).value_or(""),
            "use [" + std::string(128, 'd') + "]");
  for (const Case& c : cases) {
    const auto use = use_database_statement(c.name);
    if (c.statement)
      EXPECT_EQ(use.value_or("REFUSED"), c.statement) << c.name;
    else
      EXPECT_FALSE(use) << c.name << " -> " << use.value_or("");
  }
}

}  // namespace
}  // namespace ketu
