#include "session/scramble.h"

#include <bitset>

#include "platform/environment.h"

namespace ketu {
namespace {

// Letters and digits, and two more characters that need no quoting in URLs, SQL or
// INI files, so that the coded alphabet can be a permutation of the plain one and
// every text comes back unchanged.
constexpr std::string_view kPlain =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
constexpr std::string_view kCoded =
    "kumFY3t4RTavbqiwl21QyDsHECX9SOrWM7-NohKZUJVp5ABfcnG6LxgI0ed_zj8P";

bool all_different(std::string_view s) {
  std::bitset<256> seen;
  for (unsigned char c : s) {
    if (seen[c]) return false;
    seen[c] = true;
  }
  return true;
}

}  // namespace

Alphabets scramble_alphabets() {
  std::string plain = env_get("KETU_SCRAMBLE_PLAIN");
  std::string coded = env_get("KETU_SCRAMBLE_CODED");
  if (plain.size() == ALPHABET_SIZE && coded.size() == ALPHABET_SIZE && all_different(coded))
    return {plain, coded};
  return {std::string(kPlain), std::string(kCoded)};
}

std::string scramble(std::string_view text, const Alphabets& a) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    size_t b = a.plain.find(out[i]);
    if (b != std::string::npos) out[i] = a.coded[(b + i) % ALPHABET_SIZE];
  }
  return out;
}

std::string unscramble(std::string_view text, const Alphabets& a) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    size_t b = a.coded.find(out[i]);
    if (b != std::string::npos)
      out[i] = a.plain[(b + ALPHABET_SIZE - i % ALPHABET_SIZE) % ALPHABET_SIZE];
  }
  return out;
}

std::string daxdb_encrip_on(std::string_view text) {
  return scramble(text, scramble_alphabets());
}
std::string daxdb_encrip_off(std::string_view text) {
  return unscramble(text, scramble_alphabets());
}

}  // namespace ketu
