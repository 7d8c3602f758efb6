// The loader of scrambled scripts (daxdb_load). A scrambled file is the magic
// "DAXphx", three key bytes, then one byte per plain byte:
//   plain = ((byte - key[i mod 3]) mod 256) XOR mask.
// The mask is a value of the system's own: built in, replaced by the setting
// KETU_LOADER_MASK (decimal or 0x..); the tool that writes such files uses the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

struct Process;

constexpr std::string_view SCRIPT_MAGIC = "DAXphx";
constexpr unsigned char DEFAULT_LOADER_MASK = 0xA5;

unsigned char loader_mask();
unsigned char scramble_script_byte(unsigned char plain, unsigned char key, unsigned char mask);
unsigned char unscramble_script_byte(unsigned char byte, unsigned char key, unsigned char mask);

// The reading of a scrambled file as a function of its bytes alone, fed in pieces of
// any size: the first nine bytes are the header (the magic, then the key), every later
// byte is unscrambled with the key cycle and the mask, and carriage returns are dropped.
// A file of the magic and fewer than three key bytes reads as empty.
class ScriptReader {
 public:
  explicit ScriptReader(unsigned char mask) : mask_(mask) {}
  // Reads the next piece of the file, appending its plain bytes to plain.
  void feed(std::string_view bytes, std::string& plain);
  // rejected: the bytes fed so far cannot begin a scrambled file; has_magic: they
  // begin with the magic.
  bool rejected() const;
  bool has_magic() const;

 private:
  static constexpr size_t HEADER_SIZE = SCRIPT_MAGIC.size() + 3;
  unsigned char header_[HEADER_SIZE] = {};
  size_t header_size_ = 0;
  unsigned long position_ = 0;  // of the next body byte, for the key cycle
  unsigned char mask_;
};

// The plain text of a whole scrambled file, or nullopt when it does not begin with the
// magic.
std::optional<std::string> read_scrambled_script(std::string_view file, unsigned char mask);

// daxdb_load: the path of the unscrambled temporary file, or "" on any failure.
std::string daxdb_load(Process& p, std::string_view path);

}  // namespace ketu
