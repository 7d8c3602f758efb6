#include "db/cursor_table.h"

#include <cstdlib>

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
};
#else
template <size_t Size>
struct Blocks {
  ZeroBlockPool pool{Size, KEPT_AREAS};
  void* take() { return pool.take(); }
  void give_back(void* block) { pool.give_back(block); }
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
void free_area(WorkArea* area) {
  areas().give_back(area);
}
char* allocate_buf400() {
  return static_cast<char*>(buffers400().take());
}
void free_buf400(char* buf) {
  buffers400().give_back(buf);
}

}  // namespace ketu
