#include "db/cursor_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "module/secrets.h"
#include "platform/pages.h"

namespace ketu {

std::string_view shown_value(const ColumnEntry& col) {
  return is_secret_name({col.nombre, static_cast<size_t>(col.name_length)}) ? MASKED : col.valor;
}

namespace {

constexpr size_t BUF400_BYTES = BUF400_SIZE + sizeof(Buf400Counters);
// Areas kept for the next openings: a page that opens and releases one cursor after
// another reuses the same area, with its few written pages zeroed in place.
constexpr size_t KEPT_AREAS = 8;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the areas come from its allocator, whose quarantine catches a
// use of an area after its release.
template <size_t Size>
struct Blocks {
  void* take() { return std::calloc(1, Size); }
  void give_back(void* block) { std::free(block); }
  void give_back_cleared(void* block) { std::free(block); }
};
#else
template <size_t Size>
struct Blocks {
  ZeroBlockPool pool{Size, KEPT_AREAS};
  void* take() { return pool.take(); }
  void give_back(void* block) { pool.give_back(block); }
  void give_back_cleared(void* block) { pool.give_back_cleared(block); }
};
#endif

Blocks<sizeof(WorkArea)>& areas() {
  static auto* blocks = new Blocks<sizeof(WorkArea)>;  // never destroyed: outlives every cursor
  return *blocks;
}
Blocks<BUF400_BYTES>& buffers400() {
  static auto* blocks = new Blocks<BUF400_BYTES>;
  return *blocks;
}

}  // namespace

WorkArea* allocate_area() {
  return static_cast<WorkArea*>(areas().take());
}
void free_area(WorkArea* area, bool writes_tracked) {
  if (!area) return;
  if (writes_tracked && clear_written(area))
    areas().give_back_cleared(area);
  else
    areas().give_back(area);
}

bool clear_written(WorkArea* a) {
  const int columns = std::clamp(a->columns_written, 0, MDEF);
  // A result this wide is given back to the system rather than zeroed in place.
  if (offsetof(WorkArea, sql_def) + sizeof(ColumnEntry) * static_cast<size_t>(columns) >
      ZeroBlockPool::HEAD_PAGES * static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    return false;
  for (int i = 0; i < columns; ++i) {
    ColumnEntry& col = a->sql_def[i];
    const size_t extent =
        std::clamp<size_t>(static_cast<size_t>(std::max(col.written_extent, 0)), 1, sizeof col.valor);
    std::memset(col.valor, 0, extent);
    std::memset(&col, 0, offsetof(ColumnEntry, valor));
  }
  std::memset(a->ssql, 0, strnlen(a->ssql, sizeof a->ssql - 1) + 1);
  std::memset(a, 0, offsetof(WorkArea, ssql));
  return true;
}
char* allocate_buf400() {
  return static_cast<char*>(buffers400().take());
}
void free_buf400(char* buf) {
  buffers400().give_back(buf);
}

}  // namespace ketu
