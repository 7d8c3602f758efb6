// The reader of scrambled scripts over any bytes. The input is taken three ways: as a
// scrambled file, read whole and in pieces cut where the input's own bytes say; and as
// a plain script that is scrambled as ketu-scramble writes it (the magic, a key taken
// from the input, each byte scrambled with the key cycle and the mask) and read back.
// Properties: only a file that begins with the magic is read; the plain text has no
// carriage return and at most one byte per byte after the header; how the file is cut
// into pieces changes nothing; a scrambled script reads back as the plain one without
// its carriage returns, whatever the key and the mask.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "property.h"
#include "util/script_loader.h"

namespace ketu {
namespace {

using fuzz::printable;

constexpr size_t HEADER = SCRIPT_MAGIC.size() + 3;

void check_as_file(std::string_view file, unsigned char mask) {
  const auto whole = read_scrambled_script(file, mask);
  const bool magic = file.starts_with(SCRIPT_MAGIC);
  PROPERTY(whole.has_value() == magic,
           "magic " + std::to_string(magic) + " for " + printable(file));
  if (!whole) return;
  PROPERTY(whole->find('\r') == std::string::npos, "a carriage return in the plain text");
  const size_t body = file.size() > HEADER ? file.size() - HEADER : 0;
  PROPERTY(whole->size() <= body, "more plain bytes than scrambled ones");

  // The same file in pieces of 1 to 17 bytes, each length taken from the next byte.
  ScriptReader reader(mask);
  std::string pieces;
  size_t at = 0, step = 0;
  while (at < file.size()) {
    const size_t length = std::min<size_t>(
        file.size() - at, 1 + static_cast<unsigned char>(file[step++ % file.size()]) % 17);
    reader.feed(file.substr(at, length), pieces);
    at += length;
  }
  PROPERTY(reader.has_magic() && !reader.rejected() && pieces == *whole,
           "read in pieces: " + printable(pieces) + "\nwhole: " + printable(*whole));
}

void check_round_trip(std::string_view plain, unsigned char mask) {
  const unsigned char key[3] = {
      static_cast<unsigned char>(plain.empty() ? 0 : plain[0]),
      static_cast<unsigned char>(plain.size() > 1 ? plain[plain.size() / 2] : 1),
      static_cast<unsigned char>(plain.empty() ? 2 : plain.back())};
  std::string file(SCRIPT_MAGIC);
  file.append(reinterpret_cast<const char*>(key), sizeof key);
  for (size_t i = 0; i < plain.size(); ++i)
    file += static_cast<char>(
        scramble_script_byte(static_cast<unsigned char>(plain[i]), key[i % 3], mask));
  std::string expected(plain);
  std::erase(expected, '\r');
  const auto read = read_scrambled_script(file, mask);
  PROPERTY(read && *read == expected,
           "plain: " + printable(plain) + "\nread:  " + (read ? printable(*read) : "nothing"));
}

}  // namespace
}  // namespace ketu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The mask a site may set: the built-in one, and one the input chooses.
  const unsigned char chosen = size ? data[size - 1] : 0;
  for (unsigned char mask : {ketu::DEFAULT_LOADER_MASK, chosen}) {
    ketu::check_as_file(input, mask);
    ketu::check_round_trip(input, mask);
  }
  return 0;
}
