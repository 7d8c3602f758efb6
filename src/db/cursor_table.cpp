#include "db/cursor_table.h"

#include <cstdlib>

namespace ketu {

// calloc hands large blocks out as fresh zero pages, which cost no memory until a
// column is written; a value-initialised new would touch all 6 MB.
WorkArea* allocate_area() {
  return static_cast<WorkArea*>(std::calloc(1, sizeof(WorkArea)));
}
void free_area(WorkArea* area) {
  std::free(area);
}
char* allocate_buf400() {
  return static_cast<char*>(std::calloc(1, BUF400_SIZE + sizeof(Buf400Counters)));
}
void free_buf400(char* buf) {
  std::free(buf);
}

}  // namespace ketu
