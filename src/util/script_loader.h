// The loader of scrambled scripts (daxdb_load). A scrambled file is the magic
// "DAXphx", three key bytes, then one byte per plain byte:
//   plain = ((byte - key[i mod 3]) mod 256) XOR mask.
// The mask is a value of the system's own: built in, replaced by the setting
// KETU_LOADER_MASK (decimal or 0x..); the tool that writes such files uses the same.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

struct Process;

constexpr std::string_view SCRIPT_MAGIC = "DAXphx";
constexpr unsigned char DEFAULT_LOADER_MASK = 0xA5;

unsigned char loader_mask();
unsigned char scramble_script_byte(unsigned char plain, unsigned char key, unsigned char mask);
unsigned char unscramble_script_byte(unsigned char byte, unsigned char key, unsigned char mask);

// daxdb_load: the path of the unscrambled temporary file, or "" on any failure.
std::string daxdb_load(Process& p, std::string_view path);

}  // namespace ketu
