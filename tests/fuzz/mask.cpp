// The masking of connection strings in traces. The input is a connection string; its
// entries are found by the ODBC rules (entries split at ";", a value that opens with
// "{", after any spaces, runs to the matching "}", where "}}" stands for one brace) and
// every byte from 0x80 up that is not in the value of a PWD or PASSWORD entry becomes
// "h", so that such bytes are the passwords' own.
// Properties: the masked text has none of them, so no byte of a password shows. When
// no value holds an "=" of its own (the module also masks what looks like a secret
// inside a value, as in a driver's message, and then reads past the entry's bounds),
// every entry whose name is not a secret's shows as written, and a text without such a
// name is left as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "module/secrets.h"
#include "platform/text.h"
#include "property.h"

namespace ketu {
namespace {

using fuzz::printable;

struct Entry {
  size_t begin, end;   // the entry's text, without its ";"
  size_t value_begin;  // after its "=", or end when it has none
  bool password = false;
  bool names_a_secret = false;  // its name is a secret's by the module's rule
  bool inner_key = false;       // its value holds an "=": what follows may be masked too
};

std::vector<Entry> entries_of(std::string_view s) {
  std::vector<Entry> out;
  for (size_t i = 0;;) {
    Entry e{i, i, i};
    size_t j = i;
    while (j < s.size() && s[j] != ';' && s[j] != '=') ++j;
    if (j < s.size() && s[j] == '=') {
      std::string key(s.substr(i, j - i));
      while (!key.empty() && key.back() == ' ') key.pop_back();
      key.erase(0, key.find_first_not_of(' ') == std::string::npos ? key.size()
                                                                   : key.find_first_not_of(' '));
      key = to_upper(key);
      e.password = key == "PWD" || key == "PASSWORD";
      e.names_a_secret = is_secret_name(key);
      e.value_begin = j + 1;
      size_t k = j + 1;
      while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
      if (k < s.size() && s[k] == '{') {
        for (++k; k < s.size(); ++k) {
          if (s[k] != '}') continue;
          if (k + 1 < s.size() && s[k + 1] == '}') {
            ++k;
            continue;
          }
          ++k;
          break;
        }
      }
      while (k < s.size() && s[k] != ';') ++k;
      e.end = k;
      e.inner_key = s.substr(j + 1, k - j - 1).find('=') != std::string_view::npos;
    } else {
      e.end = e.value_begin = j;
    }
    out.push_back(e);
    if (e.end >= s.size()) break;
    i = e.end + 1;
  }
  return out;
}

bool high(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace
}  // namespace ketu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ketu;
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<Entry> entries = entries_of(text);
  std::vector<bool> secret(text.size(), false);
  for (const Entry& e : entries)
    if (e.password)
      for (size_t i = e.value_begin; i < e.end; ++i) secret[i] = true;
  for (size_t i = 0; i < text.size(); ++i)
    if (high(text[i]) && !secret[i]) text[i] = 'h';

  const std::string masked = mask_connection_string(text);
  auto shown = [&] { return "text:   " + printable(text) + "\nmasked: " + printable(masked); };
  for (char c : masked) PROPERTY(!high(c), "a password byte shows\n" + shown());
  if (std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.inner_key; }))
    return 0;
  for (const Entry& e : entries) {
    const std::string_view written = std::string_view(text).substr(e.begin, e.end - e.begin);
    if (!e.names_a_secret)
      PROPERTY(masked.find(written) != std::string::npos,
               "entry " + printable(written) + " not shown as written\n" + shown());
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.names_a_secret; }))
    PROPERTY(masked == text, "changed\n" + shown());
  return 0;
}
