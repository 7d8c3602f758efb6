// The text of a fetched ODBC value, as the page receives it.
#include "query/odbc_value.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace ketu {

bool finish_value(ColumnEntry& col, SQLLEN capacity) {
  if (col.dbtype == SQL_LONGVARBINARY) {
    std::memcpy(col.valor, "[grafico]", 10);
    col.value_length = 9;
    return false;
  }
  if (col.dsize == SQL_NULL_DATA) {
    col.valor[0] = '\0';
    col.value_length = 0;
    return false;
  }
  const size_t room = capacity > 0 ? std::min<size_t>(capacity - 1, MAX_ITEM_BUFFER_SIZE - 1) : 0;
  size_t length;
  bool cut = false;
  if (col.dsize >= 0 && static_cast<size_t>(col.dsize) <= room) {
    length = static_cast<size_t>(col.dsize);
    // The driver ends the value with a NUL; without it only what it wrote counts.
    if (col.valor[length] != '\0') length = strnlen(col.valor, length);
  } else {
    // Longer than the buffer, or of a length the driver cannot tell (SQL_NO_TOTAL):
    // the buffer holds the value's first bytes.
    length = strnlen(col.valor, room);
    cut = true;
  }
  length = trim_right_blanks(std::string_view(col.valor, length)).size();
  if (col.dbtype == SQL_DECIMAL && length > 0 && col.valor[0] == '.') {
    if (length >= MAX_ITEM_BUFFER_SIZE - 1) length = MAX_ITEM_BUFFER_SIZE - 2;
    std::memmove(col.valor + 1, col.valor, length);
    col.valor[0] = '0';
    ++length;
  }
  col.valor[length] = '\0';
  col.value_length = static_cast<int32_t>(length);
  return cut;
}

}  // namespace ketu
