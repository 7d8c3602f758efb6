// The variable block: one fixed-size, append-only store of name/value pairs. Each
// session slot has two, the page variables (daxdb_informa) and the entorno variables
// (its INI file). Lookup finds the variable appended first.
#pragma once

#include <cstdint>
#include <string_view>

namespace ketu {

constexpr int MAXVARS = 8000;  // variables per block
constexpr int MVARS = 40000;   // names area, bytes
constexpr int MVARV = 55000;   // values area, bytes
constexpr size_t MAX_LOOKUP_NAME = 100;
constexpr size_t MAX_LOOKUP_VALUE = 10000;

struct VariableBlock {
  int32_t last_index;
  int32_t names_end;
  int32_t values_end;
  int32_t name_offset[MAXVARS];
  int32_t value_offset[MAXVARS];
  char names[MVARS];
  char values[MVARV];

  enum class Append { ok, names_full, values_full };

  // Every session takes two blocks and gives them back at its end: a few released
  // blocks are kept for the next sessions, which spares malloc a large allocation (and
  // the heap the growing and trimming around it) on every page.
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static constexpr size_t KEPT_BLOCKS = 16;

  void empty() { last_index = names_end = values_end = -1; }
  int count() const { return last_index + 1; }
  // Adds a variable at the end; a failed append leaves the block unchanged. A block
  // whose offset tables are full reports names_full.
  Append append(std::string_view name, std::string_view value);
  // Value of the first variable of that name (its first 10000 characters), or "".
  std::string_view lookup(std::string_view name) const;
  std::string_view name_at(int i) const { return names + name_offset[i]; }
  std::string_view value_at(int i) const { return values + value_offset[i]; }
};

static_assert(sizeof(VariableBlock) == 159012);

}  // namespace ketu
