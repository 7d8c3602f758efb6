#include "module/password.h"

#include "platform/environment.h"

namespace ketu {

unsigned char password_mask() {
  return byte_setting("KETU_PASSWORD_MASK", DEFAULT_PASSWORD_MASK);
}

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::string descifra_clave(std::string_view scrambled) {
  const unsigned char mask = password_mask();
  std::string out;
  for (size_t i = 0; i < scrambled.size(); i += 2) {
    int high = hex_digit(scrambled[i]);
    int low = i + 1 < scrambled.size() ? hex_digit(scrambled[i + 1]) : 0;
    auto byte = static_cast<unsigned char>(high * 16 + low);
    auto decoded = static_cast<char>(is_digit(byte) ? byte : byte ^ mask);
    if (decoded == 0) break;  // the text ends at its terminator
    out += decoded;
  }
  return out;
}

std::optional<std::string> cifra_clave(std::string_view plain) {
  const unsigned char mask = password_mask();
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : plain) {
    unsigned char byte = is_digit(c) ? c : static_cast<unsigned char>(c ^ mask);
    if (!is_digit(c) && is_digit(byte)) return std::nullopt;
    if (byte == 0) return std::nullopt;  // would end the decoded text
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace ketu
