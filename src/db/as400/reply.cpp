#include "db/as400/reply.h"

#include <climits>
#include <cstring>

#include "db/cursor_table.h"
#include "platform/short_bytes.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr int MAX_VALUE = MAX_ITEM_BUFFER_SIZE - 1;  // characters of a value
constexpr int MAX_NAME = 127;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Blanks, then one or more digits up to the end of the text.
std::optional<int> decimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

// The end of the data a reply's rows and copies may use: its stated length, inclusive,
// cut to what arrived.
size_t data_end(std::string_view reply, int ilongi) {
  return std::min(reply.size(), static_cast<size_t>(ilongi) + 1);
}

// The reply length a row reply states is the length of the frame's payload: longer, it
// names bytes that never came; shorter, it would cut the last value into a normal row.
bool length_agrees(std::string_view reply, int ilongi, std::string& why) {
  if (static_cast<size_t>(ilongi) == reply.size()) return true;
  why = strprintf("longitud declarada %d %s que la respuesta (%zu)", ilongi,
                  static_cast<size_t>(ilongi) > reply.size() ? "mayor" : "menor", reply.size());
  return false;
}

}  // namespace

std::optional<int> reply_number(std::string_view reply, size_t offset, size_t width) {
  if (offset > reply.size() || width > reply.size() - offset) return std::nullopt;
  return decimal(reply.substr(offset, width));
}

std::optional<long> frame_length(const char* header, long max_frame) {
  long length = 0;
  for (int i = 0; i < 10; ++i) {
    if (!is_digit(header[i])) return std::nullopt;
    length = length * 10 + (header[i] - '0');
  }
  if (length < 10 || length > max_frame) return std::nullopt;
  return length;
}

bool reply_is_error(std::string_view reply) {
  return reply.size() >= 16 && reply.substr(13, 3) == "ERR";
}

ListenerError reply_error(std::string_view reply) {
  ListenerError e;
  const bool negative = reply.size() > 16 && reply[16] == '-';
  if (reply.size() > 16) {
    std::string_view code = reply.substr(16, 6);
    long long value = negative ? -leading_number(code.substr(1)) : leading_number(code);
    e.code = value == 0 ? -1 : static_cast<int>(value);
  }
  size_t end = reply.size();
  if (auto ilongi = reply_number(reply, 8, 5))
    end = std::min(end, static_cast<size_t>(*ilongi) + 16);
  const size_t start = negative ? 22 : 16;
  if (start < end)
    e.text.assign(reply.substr(start, std::min<size_t>(end - start, MAX_SERROR - 1)));
  return e;
}

bool parse_columns(std::string_view block, int irene, int max_columns,
                   std::vector<ColumnDescription>& out, std::string& why) {
  out.clear();
  size_t pos = 0;
  auto field = [&](auto is_end) {
    const size_t start = pos;
    while (pos < block.size() && !is_end(block[pos])) ++pos;
    return block.substr(start, pos - start);
  };
  auto number = [&](std::string_view text, const char* what, int low, int high, int& value) {
    bool negative = !text.empty() && text[0] == '-';
    auto n = decimal(negative ? text.substr(1) : text);
    if (!n || (negative ? -*n : *n) < low || (negative ? -*n : *n) > high) {
      why = strprintf("columna %d: campo %s no valido (%.*s)", static_cast<int>(out.size()), what,
                      static_cast<int>(std::min<size_t>(text.size(), 20)), text.data());
      return false;
    }
    value = negative ? -*n : *n;
    return true;
  };
  while (pos < block.size()) {
    if (block.substr(pos).find_first_not_of(" \r\n") == std::string_view::npos) break;
    if (static_cast<int>(out.size()) >= max_columns) {
      why = strprintf("mas de %d columnas", max_columns);
      return false;
    }
    ColumnDescription c;
    std::string_view name = field([](char ch) { return ch == '-'; });
    if (name.empty() || pos >= block.size()) {
      why = strprintf("columna %d sin nombre o sin tipo", static_cast<int>(out.size()));
      return false;
    }
    ++pos;
    c.nombre = to_upper(name.substr(0, MAX_NAME));
    std::string_view dbtype = field([](char ch) { return ch == '-'; });
    if (pos < block.size()) ++pos;
    std::string_view precision = field([](char ch) { return ch == '-'; });
    if (pos < block.size()) ++pos;
    std::string_view scale =
        field([irene](char ch) { return irene ? ch == '^' || ch == '!' : ch == '!' || ch == '|'; });
    // A width of its own on the wire (INT_MAX - 1: the sign's byte still counts).
    if (!number(dbtype, "tipo", INT_MIN + 1, INT_MAX, c.dbtype) ||
        !number(precision, "longitud", 0, INT_MAX - 1, c.precision) ||
        !number(scale, "decimales", 0, MAX_VALUE, c.scale))
      return false;
    if (pos < block.size()) ++pos;  // the closer
    if (irene) {
      while (pos < block.size() && block[pos] != ']') ++pos;
      if (pos < block.size()) ++pos;
    }
    out.push_back(std::move(c));
  }
  return true;
}

bool parse_select_reply(std::string_view reply, SelectReply& out, std::string& why) {
  auto ilongi = reply_number(reply, 8, 5);
  auto ilen = reply_number(reply, 16, 5);
  if (!ilongi || !ilen || *ilen < 1) {
    why = "longitud de la respuesta o del bloque de columnas no valida";
    return false;
  }
  if (!length_agrees(reply, *ilongi, why)) return false;
  const size_t end = data_end(reply, *ilongi);
  if (static_cast<size_t>(*ilen) + 27 > end) {
    why = strprintf("el bloque de columnas (%d) pasa del final de la respuesta (%zu)", *ilen, end);
    return false;
  }
  auto ifilas = reply_number(reply, *ilen + 21, 5);
  const char sigue = reply[*ilen + 26];
  if (!ifilas || !is_digit(sigue)) {
    why = "numero de filas o indicador de fin no validos";
    return false;
  }
  out = {*ilongi, *ilen, *ifilas, sigue - '0', static_cast<size_t>(*ilen) + 27};
  return true;
}

bool parse_batch_reply(std::string_view reply, BatchReply& out, std::string& why) {
  auto ilongi = reply_number(reply, 8, 5);
  auto nfilas = reply_number(reply, 13, 5);
  if (!ilongi || !nfilas || reply.size() < 19 || !is_digit(reply[18])) {
    why = "longitud, numero de filas o indicador de fin no validos";
    return false;
  }
  if (!length_agrees(reply, *ilongi, why)) return false;
  out = {*ilongi, *nfilas, reply[18] - '0', 19};
  return true;
}

bool parse_document_frame(std::string_view payload, DocumentFrame& out, std::string& why) {
  if (payload.size() < 10) {
    why = strprintf("trama de documento de %zu bytes, sin su cabecera de 10", payload.size());
    return false;
  }
  out.sctl = payload.substr(2, 3);
  out.data = payload.substr(10);
  return true;
}

bool parse_document_error(std::string_view payload, size_t max_text, ListenerError& out,
                          std::string& why) {
  const auto length = payload.size() >= 15 ? decimal(payload.substr(5, 5)) : std::nullopt;
  const bool negative = payload.size() > 10 && payload[10] == '-';
  const size_t code_width = negative ? 6 : 5;
  const auto code = payload.size() >= 10 + code_width
                        ? decimal(payload.substr(10 + (negative ? 1 : 0), 5))
                        : std::nullopt;
  if (!length || !code) {
    why = "longitud o codigo de error del documento no validos";
    return false;
  }
  const size_t text_at = 10 + code_width;
  if (static_cast<size_t>(*length) > payload.size() - text_at) {
    why = strprintf("texto de error de %d bytes mayor que la respuesta (%zu)", *length,
                    payload.size() - text_at);
    return false;
  }
  // An "ERR" reply is a failure whatever its code says: the caller reads a result
  // of 0 or more as success.
  out.code = *code == 0 ? -1 : -*code;
  out.text.assign(payload.substr(text_at, std::min<size_t>(*length, max_text)));
  return true;
}

namespace {

// Trailing blanks, carriage returns and line feeds.
size_t trimmed(const char* value, size_t len) {
  // All three lie at or below the blank: a value ending in a letter or a digit, the
  // usual case, is looked at once.
  while (len > 0 && static_cast<unsigned char>(value[len - 1]) <= ' ' &&
         (value[len - 1] == ' ' || value[len - 1] == '\r' || value[len - 1] == '\n'))
    --len;
  return len;
}

// A value with a scale: a comma is its point; else the point goes before the last
// `scale` digits and leading zeros go, one kept before the point.
size_t place_point(char* value, size_t len, size_t scale) {
  if (char* comma = static_cast<char*>(std::memchr(value, ',', len))) {
    for (; comma; comma = static_cast<char*>(std::memchr(comma, ',', value + len - comma)))
      *comma = '.';
    return len;
  }
  const size_t sign = value[0] == '-' ? 1 : 0;
  // Too few digits for the scale: zeros before them, so that 5 with scale 2 is 0.05.
  if (len - sign <= scale) {
    const size_t pad = scale + 1 - (len - sign);
    std::memmove(value + sign + pad, value + sign, len - sign);
    std::memset(value + sign, '0', pad);
    len += pad;
  }
  copy_short(value + len - scale + 1, value + len - scale, scale);
  value[len - scale] = '.';
  ++len;
  size_t zeros = 0;
  while (zeros + 1 < len && value[zeros] == '0' && value[zeros + 1] != '.') ++zeros;
  copy_short(value, value + zeros, len - zeros);
  return len - zeros;
}

// The bytes of the value that starts at raw (room bytes left in the data): up to the
// separator, its width (one more after a sign) or the end of the data.
inline size_t value_span(const char* raw, size_t room, int precision, char sep) {
  if (*raw == sep) return 0;
  const size_t width = static_cast<size_t>(precision) + (*raw == '-' ? 1 : 0);
  const size_t limit = std::min(width, room);
  const void* stop = std::memchr(raw, sep, limit);
  return stop ? static_cast<size_t>(static_cast<const char*>(stop) - raw) : limit;
}

}  // namespace

bool read_row(WorkArea& a, std::string_view data, size_t& pos, unsigned char separator,
              const std::function<void(std::string_view)>* identi_trace) {
  const char sep = static_cast<char>(separator);
  const char* const bytes = data.data();
  const size_t size = data.size();
  // The position in a local of its own: the library calls below could otherwise make
  // the compiler reload it through the reference after each of them.
  size_t at = pos;
  if (a.ncolumnas < 0 || at >= size) return false;  // a row has a column and a byte
  const int last = std::min(a.ncolumnas, MDEF - 1);
  bool whole = true;
  for (int i = 0; i <= last; ++i) {
    ColumnEntry& col = a.sql_def[i];
    if (at >= size) {
      whole = false;
      break;
    }
    const size_t start = at;
    const char* raw = bytes + at;
    size_t len = value_span(raw, size - at, col.precision, sep);
    const size_t span = len;
    at += len;
    char* out = col.valor;
    if (col.scale > 0 && len > 0) {
      // A value, its point and the zeros before it: at most 2 * MAX_VALUE + 3 characters
      // (a wider one is cut to its buffer first).
      char value[2 * MAX_ITEM_BUFFER_SIZE + 8];
      len = std::min<size_t>(len, MAX_VALUE);
      copy_short(value, raw, len);
      len = trimmed(value, place_point(value, len, static_cast<size_t>(col.scale)));
      len = std::min<size_t>(len, MAX_VALUE);
      copy_short(out, value, len);
    } else {
      len = trimmed(raw, std::min<size_t>(len, MAX_VALUE));
      copy_short(out, raw, len);
    }
    if (col.name_length == 6 && std::memcmp(col.nombre, "IDENTI", 6) == 0) {
      if (identi_trace)
        (*identi_trace)(strprintf("antes IDENTI: (%.*s) \n", static_cast<int>(len), out));
      size_t zeros = 0;
      while (zeros < len && out[zeros] == '0') ++zeros;
      std::memmove(out, out + zeros, len - zeros);
      len -= zeros;
      if (identi_trace) (*identi_trace)(strprintf("IDENTI: (%.*s) \n", static_cast<int>(len), out));
    }
    out[len] = '\0';
    col.value_length = static_cast<int32_t>(len);
    if (at < size && bytes[at] == sep) {
      ++at;
    } else if (span != static_cast<size_t>(col.precision) + (*raw == '-' ? 1 : 0)) {
      whole = false;  // neither closed by its separator nor filling its width: cut short
      break;
    }
    if (at == start) {  // a value of no byte at all: the row does not read
      whole = false;
      break;
    }
  }
  pos = at;
  return whole;
}

bool rows_fill(const WorkArea& a, std::string_view data, size_t pos, int rows,
               unsigned char separator, std::string& why) {
  // A value ends at its separator or where it fills its width; one that ends anywhere
  // else was cut short.
  const char sep = static_cast<char>(separator);
  const size_t size = data.size();
  const int last = std::min(a.ncolumnas, MDEF - 1);
  for (int r = 1; r <= rows; ++r) {
    // The same steps as read_row, without the values: where each one ends.
    bool whole = a.ncolumnas >= 0 && pos < size;
    for (int i = 0; whole && i <= last; ++i) {
      if (pos >= size) {
        whole = false;
        break;
      }
      const char* raw = data.data() + pos;
      const size_t len = value_span(raw, size - pos, a.sql_def[i].precision, sep);
      pos += len;
      if (pos < size && data[pos] == sep) {
        ++pos;
      } else {
        // Not closed by a separator: the value fills its width, or the data cut it.
        const size_t width =
            static_cast<size_t>(a.sql_def[i].precision) + (len > 0 && *raw == '-' ? 1 : 0);
        whole = len > 0 && len == width;
      }
    }
    if (!whole) {
      why = strprintf("la fila %d de las %d anunciadas no esta entera en la respuesta", r, rows);
      return false;
    }
  }
  if (pos != size) {
    why = strprintf("las %d filas anunciadas acaban en el byte %zu y la respuesta en el %zu", rows,
                    pos, size);
    return false;
  }
  return true;
}

}  // namespace ketu
