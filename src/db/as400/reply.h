// The fields of the listener's replies, read as untrusted input: a number that is not
// digits, a count, length or position that disagrees with the reply, rows that do not
// end where the reply does end the exchange with the reason, and nothing is ever read
// past the reply. A value wider than its buffer is cut to it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ketu {

struct WorkArea;

// A decimal field of the reply at [offset, offset + width): blanks then digits filling
// the rest of the field (the "%5d" and "%.5d" forms). nullopt when it is anything else
// or lies past the reply.
std::optional<int> reply_number(std::string_view reply, size_t offset, size_t width);

// The length a frame header states (header included), when its ten characters (as
// translated) are digits and the length lies in 10..max_frame; nullopt otherwise.
std::optional<long> frame_length(const char* header, long max_frame);

// "ERR" at offset 13.
bool reply_is_error(std::string_view reply);

// The listener's error of an "ERR" reply: its code (offset 16, six characters, "-" and
// five digits when negative) and its text (from 22 after a "-", else from 16), cut to
// the reply, to ilongi + 16 and to 511 characters. A code that reads as 0 becomes -1:
// a failure never reads as success.
struct ListenerError {
  int code = -1;
  std::string text;
};
ListenerError reply_error(std::string_view reply);

struct ColumnDescription {
  std::string nombre;  // upper-cased, at most 127 characters
  int dbtype = 0, precision = 0, scale = 0;
};

// The column block of a statement reply: NAME-dbtype-precision-scale, each closed by
// "!" or "|" (with irene: the scale closed by "^" or "!" and a text up to "]" after it).
// False with the reason for a block that does not read so, for more than max_columns
// columns, a negative precision or a scale outside 0..5000. A precision past 5000 is
// the column's width on the wire; its values are cut to their buffer when read.
bool parse_columns(std::string_view block, int irene, int max_columns,
                   std::vector<ColumnDescription>& out, std::string& why);

// Where a statement reply keeps its parts: the column block, the first batch. Its
// stated length (ilongi) must be the reply's own.
struct SelectReply {
  int ilongi = 0;  // the reply length the listener states
  int ilen = 0;    // size of the column block + 1
  int ifilas = 0;  // rows of the first batch
  int sigue = 0;   // 1: the listener has no further rows
  size_t rows_at = 0;
};
bool parse_select_reply(std::string_view reply, SelectReply& out, std::string& why);

// A batch reply to "03" (not an "ERR" one), its stated length the reply's own.
struct BatchReply {
  int ilongi = 0;
  int nfilas = 0;
  int sigue = 0;
  size_t rows_at = 19;
};
bool parse_batch_reply(std::string_view reply, BatchReply& out, std::string& why);

// A frame of a document read, its first ten characters already in ANSI: the control
// word at 2 ("FIN" on the last, "ERR" on an error reply) and the data from 10 to the end
// of the payload (the count at 5 is not used). False for a payload shorter than its
// sub-header.
struct DocumentFrame {
  std::string_view sctl;
  std::string_view data;
  bool last() const { return sctl == "FIN"; }
  bool error() const { return sctl == "ERR"; }
};
bool parse_document_frame(std::string_view payload, DocumentFrame& out, std::string& why);

// The error reply of a document exchange (in ANSI): "ERR" at 2, the text's length at 5
// (five digits), the code at 10 (five digits, or "-" and five), the text after it (at
// 15, or 16 after a "-"). False for a length or code that is not digits, or a text that
// would end past the payload; the text is cut to max_text characters. The code comes
// back below 0 whatever its sign (0 as -1): an error reply never reads as success.
bool parse_document_error(std::string_view payload, size_t max_text, ListenerError& out,
                          std::string& why);

// One row of the row format from data at pos into the columns 0..a.ncolumnas of the
// area (valor and value_length); pos moves past it. False when a column would start
// past the data, takes no byte of it, or ends neither at its separator nor where it
// fills its width (the data cut it short): no row is made up from bytes that are not
// there. A value wider than valor is cut to it; the next value starts after the whole one.
// identi_trace, when given, receives the trace lines of IDENTI columns.
bool read_row(WorkArea& a, std::string_view data, size_t& pos, unsigned char separator,
              const std::function<void(std::string_view)>* identi_trace = nullptr);

// Whether exactly `rows` rows of the area's columns lie in data from pos: each one
// reads as read_row reads it, and the last one ends where data ends. The first batch
// of a statement is checked so before daxdb_exec answers; a later batch is checked as
// its rows are read (read_row, and its last row's end). False with the reason.
bool rows_fill(const WorkArea& a, std::string_view data, size_t pos, int rows,
               unsigned char separator, std::string& why);

}  // namespace ketu
