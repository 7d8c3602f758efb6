/*
 * Turns a configured database name into a bracket-quoted use statement, or refuses it.
 */
#include "db/database_name.h"

#include "platform/text.h"

namespace ketu {

std::optional<std::string> use_database_statement(std::string_view nombrebd) {
  const std::string_view name = trim_right_blanks(nombrebd);
  if (name.empty() || name.size() > MAX_DATABASE_NAME) return std::nullopt;
  std::string out = "use [";
  for (char c : name) {
    // Where char is signed, the cast keeps bytes above 0x7f from counting as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    out += c;
    if (c == ']') out += ']';
  }
  return out + "]";
}

}  // namespace ketu
