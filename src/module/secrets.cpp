#include "module/secrets.h"

#include "platform/text.h"

namespace ketu {
namespace {

// Upper-case parts of a name that holds a secret. PASSW and not PASS: WWW_ENCRIP_PASS
// is a switch, not a password.
constexpr std::string_view kSecretWords[] = {"PASSW", "PWD", "SECRET", "CONTRASE"};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_key_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
         c == '-' || c == '.' || c == '[' || c == ']';
}

// Past the brace that closes the one at open ("}}" stands for a brace inside); the end
// of the text when none does.
size_t past_closing_brace(std::string_view text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] != '}') continue;
    if (i + 1 < text.size() && text[i + 1] == '}') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

// Calls found(from, to) for the value of every key=value entry of text whose key holds
// a secret, in order. A value runs to the first of ends, or over its braces and then to
// the first of ends.
template <class Found>
void for_each_secret_value(std::string_view text, std::string_view ends, Found found) {
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    size_t key_end = i;
    while (key_end > done && is_blank(text[key_end - 1])) --key_end;
    size_t key = key_end;
    while (key > done && is_key_char(text[key - 1])) --key;
    if (key == key_end || !is_secret_name(text.substr(key, key_end - key))) continue;
    size_t end = i + 1;
    while (end < text.size() && is_blank(text[end])) ++end;
    if (end < text.size() && text[end] == '{') end = past_closing_brace(text, end);
    while (end < text.size() && ends.find(text[end]) == std::string_view::npos) ++end;
    found(i + 1, end);
    done = end;
    i = end - 1;  // the loop steps onto the end character
  }
}

// The text with every secret value of for_each_secret_value shown as "xxxxx".
std::string mask_entries(std::string_view text, std::string_view ends) {
  std::string out;
  size_t copied = 0;
  for_each_secret_value(text, ends, [&](size_t from, size_t to) {
    out.append(text.substr(copied, from - copied));
    out += MASKED;
    copied = to;
  });
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

}  // namespace

bool is_secret_name(std::string_view name) {
  const std::string upper = to_upper(name);
  for (std::string_view word : kSecretWords)
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

std::string mask_connection_string(std::string_view text) {
  return mask_entries(text, ";");
}

std::vector<std::string> connection_string_secrets(std::string_view text) {
  std::vector<std::string> out;
  for_each_secret_value(text, ";", [&](size_t from, size_t to) {
    std::string_view value = text.substr(from, to - from);
    while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
    if (value.empty()) return;
    out.emplace_back(value);
    if (value.front() != '{') return;
    // As the driver reads it: inside its braces, "}}" a brace.
    std::string inner;
    const size_t close = past_closing_brace(value, 0);
    for (size_t i = 1; i + 1 < close; ++i) {
      inner += value[i];
      if (value[i] == '}') ++i;
    }
    if (!inner.empty()) out.push_back(std::move(inner));
  });
  return out;
}

std::string mask_request_uri(std::string_view uri) {
  return mask_entries(uri, "&;#");
}

std::string masked_value(std::string_view name, std::string_view value) {
  if (is_secret_name(name)) return std::string(MASKED);
  return mask_connection_string(value);
}

ShownVariable shown_variable(std::string_view name, std::string_view value) {
  // '=' too: "WWW_PASSWD=secret..." written without its blanks puts the secret's first
  // characters in the name.
  const size_t blank = name.find_first_of(" \t\r\n\v\f=");
  if (blank == std::string_view::npos) return {std::string(name), masked_value(name, value)};
  const std::string_view head = name.substr(0, blank);
  size_t rest = blank;
  while (rest < name.size() && is_blank(name[rest])) ++rest;
  const std::string joined = std::string(name.substr(rest)) + std::string(value);
  std::string shown = masked_value(head, joined);
  const bool secret = shown != joined || masked_value(name, value) != value;
  if (!secret) return {std::string(name), std::string(value)};
  // The name itself speaks of a secret where its head does not: hide all of it.
  if (shown == joined) shown = MASKED;
  return {std::string(name.substr(0, rest)), shown};
}

}  // namespace ketu
