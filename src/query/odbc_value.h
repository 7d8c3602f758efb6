// The text of a fetched ODBC value: NULL as "", long binary as "[grafico]", trailing
// blanks removed, a decimal's leading "." as "0.", and never more than the driver wrote.
#pragma once

#include <sql.h>

#include "db/cursor_table.h"

namespace ketu {

// Leaves the value text of a fetched column in valor and value_length. `capacity` is
// the buffer length of the transfer that filled valor, dsize its length or indicator.
// True when the value was longer than the buffer and is cut to what it holds.
bool finish_value(ColumnEntry& col, SQLLEN capacity);

}  // namespace ketu
