// What a trace or log may show of a named value. Every line written under tmp/ that
// carries a variable, a connection string, a driver's message about a connection or
// a page address goes through here first, so that a password never reaches a file:
// it is shown as "xxxxx".
//
// A name holds a secret when it speaks of one (PASSWD, PASSWORD, PWD, SECRET,
// CONTRASENA..., in any case). Any other value may still be, or hold, a connection
// string: its entries whose key holds a secret are masked, with ODBC's braces
// understood (`PWD={a;b}`, `}}` inside for a brace).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ketu {

inline constexpr std::string_view MASKED = "xxxxx";

// Whether a variable, column or key name holds a secret.
bool is_secret_name(std::string_view name);

// The text with the value of every key=value entry whose key holds a secret shown as
// "xxxxx": a connection string, or a driver's message that quotes one.
std::string mask_connection_string(std::string_view text);

// The values mask_connection_string hides, each as written and, when braced, as the
// driver reads it: for a tool that must hide them wherever else they turn up.
std::vector<std::string> connection_string_secrets(std::string_view text);

// A page address with the values of its secret query parameters masked.
std::string mask_request_uri(std::string_view uri);

// The value as a trace may show it under its name.
std::string masked_value(std::string_view name, std::string_view value);

// A variable as a trace shows it. A name with a blank, tab or '=' inside comes from a
// line whose value started before its column: what follows is shown masked by the
// name before it, as though the value began there.
struct ShownVariable {
  std::string name, value;
};
ShownVariable shown_variable(std::string_view name, std::string_view value);

}  // namespace ketu
