// Table-name lists read from sqlserver.ini, db400.ini and daxbasebd.ini.
#pragma once

#include <string>
#include <vector>

namespace ketu {

constexpr int MSQLINI = 250;
constexpr int MDB400INI = 150;
constexpr int MDAXBASE = 150;
constexpr size_t MAX_LIST_ENTRY = 29;

// Entries are upper-case names; `last` is the list's count variable (isqlini,
// idb400ini, idaxbase): the index of the last entry, -1 when the list is absent.
struct TableList {
  std::vector<std::string> entries;
  int last = -1;
  bool absent() const { return last == -1; }
};

}  // namespace ketu
