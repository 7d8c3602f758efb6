// The EBCDIC tables of the link: built in, changed entry by entry by the file
// <root>/config/ebcdic.<WWW_LANG>.
#pragma once

#include <array>
#include <string>

namespace ketu {

struct EbcdicTables {
  std::array<unsigned char, 256> tabla_ansi_ebcdic;
  std::array<unsigned char, 256> tabla_ebcdic_ansi;
  EbcdicTables();  // the built-in contents
};

// The separator of the row format, as it reads after translation.
constexpr unsigned char ROW_SEPARATOR = 0xAF;

// Applies the entry lines of a translation file's text (only lines that end with a
// line feed); entry 255 of both tables becomes 255.
void apply_ebcdic_file(EbcdicTables& t, const std::string& text);

}  // namespace ketu
