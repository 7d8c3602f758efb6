// libFuzzer target of the AS/400 link's reply parsers. Byte 0 of the input picks what
// the rest is:
//   'F' a frame header (ten characters) and its length check;
//   'S' a statement reply: its fields, its column block, then its first batch of rows;
//   'B' a batch reply, its rows read with the column descriptions of byte 1..;
//   'E' an error reply;
//   'D' a frame of a document read: its sub-header, and the error reply when it says "ERR";
//   any other byte: a column block (byte 1: irene) alone.
// Besides memory faults it checks what must always hold: a row is read only from bytes
// of the reply, every value fits its buffer and ends where its length says, a reply is
// taken only when the length it states is its own, and a batch that passes the row
// check reads as exactly its announced rows, the last one ending with the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/as400/ebcdic.h"
#include "db/as400/reply.h"
#include "db/cursor_table.h"

namespace {

using namespace ketu;

void check(bool ok) {
  if (!ok) std::abort();
}

// One work area for every input, as large as the cursor's: its columns are described
// again for each one.
WorkArea* work_area() {
  static WorkArea* a = static_cast<WorkArea*>(std::calloc(1, sizeof(WorkArea)));
  return a;
}

void describe(WorkArea& a, const std::vector<ColumnDescription>& cols) {
  a.ncolumnas = static_cast<int32_t>(cols.size()) - 1;
  for (size_t i = 0; i < cols.size(); ++i) {
    ColumnEntry& c = a.sql_def[i];
    check(cols[i].nombre.size() < sizeof c.nombre);
    std::memcpy(c.nombre, cols[i].nombre.c_str(), cols[i].nombre.size() + 1);
    c.name_length = static_cast<int32_t>(cols[i].nombre.size());
    c.precision = cols[i].precision;  // the width on the wire, past a value's buffer too
    c.scale = cols[i].scale;
    check(c.precision >= 0 && c.scale >= 0 && c.scale < MAX_ITEM_BUFFER_SIZE);
  }
}

// The rows of a batch. The row check passes exactly when every announced row reads
// and the last ends at the end of the data: it and the reading agree on every batch.
void read_rows(WorkArea& a, std::string_view data, size_t pos, int rows) {
  std::string why;
  const bool fills = rows_fill(a, data, pos, rows, ROW_SEPARATOR, why);
  check(fills == why.empty());
  int r = 0;
  for (; r < rows && r < 100000; ++r) {
    const size_t before = pos;
    const bool read = read_row(a, data, pos, ROW_SEPARATOR);
    check(read || !fills);
    if (!read) return;
    check(pos <= data.size());
    check(pos > before || a.ncolumnas < 0);
    for (int i = 0; i <= a.ncolumnas; ++i) {
      const ColumnEntry& c = a.sql_def[i];
      check(c.value_length >= 0 && c.value_length < MAX_ITEM_BUFFER_SIZE);
      check(c.valor[c.value_length] == '\0');
    }
    if (a.ncolumnas < 0) return;
  }
  if (r == rows) check(fills == (pos == data.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char mode = static_cast<char>(data[0]);
  // The reply as the link leaves it: its own copy, so that a read past it is caught.
  std::unique_ptr<char[]> copy(new char[size - 1]);
  std::memcpy(copy.get(), data + 1, size - 1);
  const std::string_view reply(copy.get(), size - 1);
  std::vector<ColumnDescription> cols;
  std::string why;
  WorkArea* area = work_area();
  switch (mode) {
    case 'F': {
      if (reply.size() < 10) return 0;
      if (auto n = frame_length(reply.data(), 65999)) check(*n >= 10 && *n <= 65999);
      break;
    }
    case 'S': {
      SelectReply r;
      if (!parse_select_reply(reply, r, why)) return 0;
      check(static_cast<size_t>(r.ilongi) == reply.size());
      check(r.ilen >= 1 && static_cast<size_t>(r.ilen) + 27 <= reply.size() + 1);
      if (!parse_columns(reply.substr(21, r.ilen - 1), 0, MDEF, cols, why)) return 0;
      describe(*area, cols);
      read_rows(*area, reply.substr(0, std::min<size_t>(reply.size(), r.ilongi + 1)), r.rows_at,
                r.ifilas);
      break;
    }
    case 'B': {
      const size_t cut = reply.find('\n');
      if (cut == std::string_view::npos) return 0;
      if (!parse_columns(reply.substr(0, cut), 0, MDEF, cols, why)) return 0;
      describe(*area, cols);
      const std::string_view batch = reply.substr(cut + 1);
      BatchReply b;
      if (!parse_batch_reply(batch, b, why)) return 0;
      check(static_cast<size_t>(b.ilongi) == batch.size());
      read_rows(*area, batch.substr(0, std::min<size_t>(batch.size(), b.ilongi + 1)), b.rows_at,
                b.nfilas);
      break;
    }
    case 'E': {
      if (!reply_is_error(reply)) return 0;
      ListenerError e = reply_error(reply);
      check(e.code != 0 && e.text.size() < MAX_SERROR);
      break;
    }
    case 'D': {
      DocumentFrame f;
      if (!parse_document_frame(reply, f, why)) {
        check(reply.size() < 10);
        return 0;
      }
      check(f.sctl.size() == 3 && f.data.data() == reply.data() + 10 &&
            f.data.size() == reply.size() - 10);
      ListenerError e;
      // The text is the reply's own bytes after the code, never more than asked.
      if (f.error() && parse_document_error(reply, 99, e, why))
        check(e.code < 0 && e.text.size() <= 99 &&
              reply.substr(reply[10] == '-' ? 16 : 15, e.text.size()) == e.text);
      break;
    }
    default:
      if (reply.empty()) return 0;
      if (parse_columns(reply.substr(1), reply[0] & 1, MDEF, cols, why))
        check(cols.size() <= static_cast<size_t>(MDEF));
  }
  return 0;
}
