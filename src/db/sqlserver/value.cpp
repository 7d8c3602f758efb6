// A column value as text. Text arrives in the client's character set and is copied;
// integers and decimals that fit 64 bits are written here, as DB-Library writes them
// (the fetch loop of a large result spends most of its own time on these); everything
// else goes through dbconvert.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "db/sqlserver/call.h"

namespace ketu {
namespace {

int write_integer(long long value, char* out, int capacity) {
  const auto r = std::to_chars(out, out + capacity - 1, value);
  return r.ec == std::errc() ? static_cast<int>(r.ptr - out) : -1;
}

// A decimal or numeric: sign in array[0] (1 for negative), then the magnitude scaled by
// 10^scale, big-endian. -1 when the magnitude does not fit 64 bits.
int write_decimal(const DBDECIMAL& d, DBINT length, char* out, int capacity) {
  static constexpr int bytes_for_precision[] = {1,  2,  2,  3,  3,  4,  4,  4,  5,  5,  6,  6,  6,
                                                7,  7,  8,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12,
                                                12, 13, 13, 14, 14, 14, 15, 15, 16, 16, 16, 17, 17};
  if (length < static_cast<DBINT>(sizeof(DBDECIMAL)) || d.precision < 1 || d.precision > 38 ||
      d.scale > d.precision)
    return -1;
  const int nbytes = bytes_for_precision[d.precision];
  unsigned long long magnitude = 0;
  for (int i = 1; i < nbytes; ++i) {
    if (magnitude >> 56) return -1;
    magnitude = magnitude << 8 | d.array[i];
  }
  char digits[24];
  const int ndigits =
      static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const int scale = d.scale;
  char text[64];  // a sign, 20 digits, the point and up to 38 decimals
  char* p = text;
  if (d.array[0] == 1 && magnitude != 0) *p++ = '-';
  if (ndigits > scale) {
    std::memcpy(p, digits, static_cast<size_t>(ndigits - scale));
    p += ndigits - scale;
  } else {
    *p++ = '0';  // 0.50, never .50
  }
  if (scale) {
    *p++ = '.';
    for (int i = ndigits; i < scale; ++i) *p++ = '0';
    const int decimals = std::min(ndigits, scale);
    std::memcpy(p, digits + ndigits - decimals, static_cast<size_t>(decimals));
    p += decimals;
  }
  const int n = static_cast<int>(p - text);
  if (n > capacity - 1) return -1;
  std::memcpy(out, text, static_cast<size_t>(n));
  return n;
}

}  // namespace

int convert_to_text(DBPROCESS* dbproc, int type, const BYTE* data, DBINT length, char* out,
                    int capacity) {
  if (!data || length <= 0 || capacity <= 1) return 0;
  switch (type) {
    case SYBCHAR:
    case SYBVARCHAR:
    case SYBTEXT: {
      const int n = length < capacity - 1 ? length : capacity - 1;
      std::memcpy(out, data, static_cast<size_t>(n));
      return n;
    }
    case SYBINT1:
      return write_integer(*data, out, capacity);
    case SYBBIT:
      return write_integer(*data ? 1 : 0, out, capacity);
    case SYBINT2: {
      int16_t v;
      std::memcpy(&v, data, sizeof v);
      return write_integer(v, out, capacity);
    }
    case SYBINT4: {
      int32_t v;
      std::memcpy(&v, data, sizeof v);
      return write_integer(v, out, capacity);
    }
    case SYBINT8: {
      int64_t v;
      std::memcpy(&v, data, sizeof v);
      return write_integer(v, out, capacity);
    }
    case SYBDECIMAL:
    case SYBNUMERIC: {
      DBDECIMAL d;
      std::memcpy(&d, data, std::min<size_t>(sizeof d, static_cast<size_t>(length)));
      const int n = write_decimal(d, length, out, capacity);
      if (n >= 0) return n;
      break;
    }
    default:
      break;
  }
  return dbconvert(dbproc, type, data, length, SYBCHAR, reinterpret_cast<BYTE*>(out), capacity - 1);
}

}  // namespace ketu
