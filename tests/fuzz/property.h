// What the fuzz targets share: a property check that ends the run on a broken
// property, so that libFuzzer keeps the input as a finding, and a printable form of
// the texts involved.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ketu::fuzz {

// The text with control and non-ASCII bytes as \xNN; a long text as its two ends.
inline std::string printable(std::string_view text, size_t limit = 300) {
  if (text.size() > limit)
    return printable(text.substr(0, limit / 2), limit) + "...(" + std::to_string(text.size()) +
           " bytes)..." + printable(text.substr(text.size() - limit / 2), limit);
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void property_failed(const char* condition, const char* file, int line,
                                         const std::string& detail) {
  std::fprintf(stderr, "property failed: %s (%s:%d)\n%s\n", condition, file, line, detail.c_str());
  std::abort();
}

}  // namespace ketu::fuzz

// PROPERTY(condition, detail): detail is a std::string expression, built only on failure.
#define PROPERTY(condition, detail)                                                          \
  do {                                                                                       \
    if (!(condition)) ketu::fuzz::property_failed(#condition, __FILE__, __LINE__, (detail)); \
  } while (0)
