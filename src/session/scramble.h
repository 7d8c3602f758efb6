// Text scrambling: a position-dependent substitution between two 64-character
// alphabets. It hides text from casual reading; it is not a cipher. The alphabets are
// values of the system's own: built in, replaced by the settings KETU_SCRAMBLE_PLAIN
// and KETU_SCRAMBLE_CODED (64 characters each, the coded one without repeats) so that
// a site keeps the pair its stored texts were scrambled with.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

constexpr size_t ALPHABET_SIZE = 64;

struct Alphabets {
  std::string plain;
  std::string coded;
};

// The pair in force: the settings when both are valid, else the built-in pair.
Alphabets scramble_alphabets();

std::string scramble(std::string_view text, const Alphabets& a);
std::string unscramble(std::string_view text, const Alphabets& a);

// daxdb_encrip_on / daxdb_encrip_off, and the password scrambler of user validation.
std::string daxdb_encrip_on(std::string_view text);
std::string daxdb_encrip_off(std::string_view text);

}  // namespace ketu
