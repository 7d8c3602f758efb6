// The text of a fetched ODBC value: NULL as "", long binary as "[grafico]", trailing
// blanks removed, a decimal's leading "." as "0.", and never more than the buffer holds.
// Inline: it runs for every column of every row.
#pragma once

#include <sqlext.h>

#include <cstring>
#include <string_view>

#include "db/cursor_table.h"
#include "platform/text.h"

namespace ketu {

// Leaves the value text of a fetched column in valor and value_length. `capacity` is
// the buffer length (0 to MAX_ITEM_BUFFER_SIZE) of the transfer that filled valor,
// dsize its length or indicator. True when the value was longer than the buffer and is
// cut to what it holds.
inline bool finish_value(ColumnEntry& col, SQLLEN capacity) {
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
  // One unsigned comparison: a negative indicator (SQL_NO_TOTAL) does not fit either.
  size_t length = static_cast<size_t>(col.dsize);
  const bool cut = length >= static_cast<size_t>(capacity);
  if (cut) [[unlikely]] {
    // Longer than the buffer, or of a length the driver cannot tell: the buffer holds
    // the value's first bytes.
    length = capacity > 0 ? strnlen(col.valor, static_cast<size_t>(capacity - 1)) : 0;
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
