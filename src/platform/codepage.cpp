/*
 * Converts single bytes between CP1252 and CP850 by table lookup. Each direction's table is filled
 * through iconv on first use, and later calls only index it.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <mutex>

namespace ketu {
namespace {

// Byte-by-byte table of one direction, built once through iconv.
std::array<unsigned char, 256> build(const char* to, const char* from) {
  std::array<unsigned char, 256> table{};
  // Starting from identity leaves a byte unchanged when iconv rejects it, and the whole table when
  // iconv_open fails.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  // Both pages agree with ASCII below 128.
  for (int c = 128; c < 256; ++c) {
    char in = static_cast<char>(c), out = 0;
    char* in_p = &in;
    char* out_p = &out;
    size_t in_left = 1, out_left = 1;
    // Resets the conversion state, so a rejected byte cannot affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) && out_left == 0)
      table[c] = static_cast<unsigned char>(out);
  }
  iconv_close(cd);
  return table;
}

const std::array<unsigned char, 256>& ansi_oem() {
  // Initialisation of a local static is thread-safe.
  static const auto table = build("CP850", "CP1252");
  return table;
}
const std::array<unsigned char, 256>& oem_ansi() {
  static const auto table = build("CP1252", "CP850");
  return table;
}

}  // namespace

unsigned char ansi_to_oem(unsigned char c) {
  return ansi_oem()[c];
}
unsigned char oem_to_ansi(unsigned char c) {
  return oem_ansi()[c];
}

}  // namespace ketu
