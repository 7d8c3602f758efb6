// The line formats of entorno.ini, slot INI files and the table-name lists.
#include <gtest/gtest.h>

#include "module/config_files.h"
#include "module/process.h"
#include "recording_host.h"

namespace ketu {
namespace {

// Tables of sample lines go through the entorno and list parsers, and each result is compared with
// the expected name, value or absence of an entry. The other tests check that the ANSI and OEM
// tables built into a Process undo each other, and that an INI file with too much value text ends
// the process. That last one works on a scratch root and needs the process prepared and the
// general data obtained before the slot's variables are loaded.
struct EntornoCase {
  const char* line;
  const char* name;  // nullptr: the line defines nothing
  const char* value;
};

// The value starts after 18 characters: WWW_TEST plus ten blanks puts the 1 there, while eight
// blanks leave it inside the name field. A pair of quotes is removed and keeps the blanks within
// it, a lone quote is itself the value, and an empty pair defines nothing.
TEST(EntornoLine, ColumnsQuotesAndSkippedLines) {
  const EntornoCase cases[] = {
      {"WWW_TEST          1\n", "WWW_TEST", "1"},
      {"WWW_TEST        1\n", nullptr, nullptr},  // value in column 17: part of the name, no value
      {"A                 value with  blanks   \r\n", "A", "value with  blanks"},
      {"Q                 \"quoted, kept blank \"\n", "Q", "quoted, kept blank "},
      {"Q                 \"\n", "Q", "\""},
      {"Q                 \"\"\n", nullptr, nullptr},
      {"#WWW_TEST         1\n", nullptr, nullptr},
      {"$WWW_TEST         1\n", nullptr, nullptr},
      {"\n", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"ONLYNAME\n", nullptr, nullptr},
      {"                  orphan value\n", nullptr, nullptr},
      {"lower_case        Keeps Case\n", "lower_case", "Keeps Case"},
  };
  for (const EntornoCase& c : cases) {
    auto parsed = parse_entorno_line(c.line);
    ASSERT_EQ(parsed.has_value(), c.name != nullptr) << c.line;
    // Both sides agree here that the line defines nothing, and the null name and value of such a
    // case must not reach the string comparisons below.
    if (!parsed) continue;
    EXPECT_EQ(parsed->name, c.name) << c.line;
    EXPECT_EQ(parsed->value, c.value) << c.line;
  }
}

TEST(EntornoLine, ALongLineIsOneVariableWithItsValueCut) {
  std::string line = "LONG              " + std::string(6000, 'v') + "\n";
  auto parsed = parse_entorno_line(line);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "LONG");
  EXPECT_EQ(parsed->value.size(), MAX_ENTORNO_VALUE);
}

struct ListCase {
  const char* line;
  ListKind kind;
  const char* entry;  // nullptr: no entry
};

// An absent entry and an empty one are different results, so the parser returns an optional: for
// daxbase "\n" gives an entry with no text, but "" gives none.
TEST(ListLine, NamesAreTheFirstWordInUpperCase) {
  const ListCase cases[] = {
      {"clientes\n", ListKind::sqlserver, "CLIENTES"},
      {"  clientes  # comment\n", ListKind::db400, "CLIENTES"},
      {"tab\there\n", ListKind::sqlserver, "TAB\tHERE"},  // tabs are not separators
      {"#clientes\n", ListKind::sqlserver, nullptr},
      {"\n", ListKind::sqlserver, nullptr},
      {"\r\n", ListKind::db400, nullptr},
      {"   \n", ListKind::sqlserver, nullptr},
      {"\n", ListKind::daxbase, ""},  // an empty line is an empty entry there
      {"\r\n", ListKind::daxbase, ""},
      {"", ListKind::daxbase, nullptr},
      {"a_name_that_is_longer_than_29_characters\n", ListKind::daxbase,
       "A_NAME_THAT_IS_LONGER_THAN_29"},
  };
  for (const ListCase& c : cases) {
    auto entry = parse_list_line(c.line, c.kind);
    ASSERT_EQ(entry.has_value(), c.entry != nullptr) << c.line;
    if (entry) {
      EXPECT_EQ(*entry, c.entry) << c.line;
    }
  }
}

TEST(CharacterTables, RoundTripPairsOnlyAboveTheFirstSixtyFourBytes) {
  Process p;
  build_character_tables(p);
  EXPECT_EQ(p.tabla_ansi_oem[0xF3], 0xA2);  // ó
  EXPECT_EQ(p.tabla_oem_ansi[0xA2], 0xF3);
  EXPECT_EQ(p.tabla_ansi_oem[0xF1], 0xA4);  // ñ
  EXPECT_EQ(p.tabla_ansi_oem['A'], 'A');
  EXPECT_EQ(p.tabla_ansi_oem[0x80], 0x80);  // € has no OEM form
  EXPECT_EQ(p.tabla_ansi_oem[255], 255);
  for (int c = 0; c < 64; ++c) EXPECT_EQ(p.tabla_ansi_oem[c], c);
  for (int c = 64; c < 255; ++c) {
    unsigned char o = p.tabla_ansi_oem[c];
    // A byte that maps to itself or to 255 is not held to the round trip. A real pair is: 0xF3
    // goes to 0xA2, and 0xA2 must give 0xF3 again.
    if (o != c && o != 255) {
      EXPECT_EQ(p.tabla_oem_ansi[o], c) << c;  // pairs convert back
    }
  }
}

TEST(SlotIniFile, ValuesPastTheirAreaEndTheProcess) {
  testing::ScratchRoot root;
  std::string big;
  // Twelve values of 4999 characters come to 59988 together, so the failure is about their sum.
  for (int i = 0; i < 12; ++i)
    big += "V" + std::to_string(i) + std::string(16, ' ') + std::string(4999, 'x') + "\n";
  root.write_config("daxbase.ini", big);
  // The block runs in a child process because the expected exit would otherwise end the test
  // program. Both the status 1 and the message on stderr have to match.
  EXPECT_EXIT(
      {
        Process p;
        testing::prepare_process(p, root.str(), 2, 5);
        testing::RecordingHost host;
        obtener_general(p, host);
        cargar_entorno(p, host, 1);
        std::fputs(host.page.c_str(), stderr);
      },
      ::testing::ExitedWithCode(1), "Superado numero maximo de MVARV");
}

}  // namespace
}  // namespace ketu
