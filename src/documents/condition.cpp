/*
 * Turns the key of a document call into SQL condition text or an error, never both. Lists are cut
 * with split, names pass plain_identifier because they enter the statement unquoted, and values
 * pass decimal_integer or string_literal. Finished conditions go through checked_length, while
 * record_condition only checks digits and yields no text. Each failed check returns at once
 * through refused, so no partial condition gets out.
 */
#include "documents/condition.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "platform/text.h"

namespace ketu {
namespace {

bool identifier_start(unsigned char c) {
  return std::isalpha(c) || c == '_';
}
bool identifier_char(unsigned char c) {
  return std::isalnum(c) || c == '_';
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part,
// which plain_identifier then refuses. The parts are views into text, so its characters must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

RowCondition refused(std::string error) {
  return {"", std::move(error)};
}

RowCondition checked_length(std::string sql) {
  if (sql.size() > MAX_CONDITION)
    return refused(strprintf("Condicion demasiado larga (%zu caracteres, maximo %zu)", sql.size(),
                             MAX_CONDITION));
  return {std::move(sql), ""};
}

// A decimal integer, optionally negative, that a 64-bit column can hold: written back
// in its plain form, so that nothing but the number reaches the statement.
std::optional<long long> decimal_integer(std::string_view text) {
  // Twenty characters hold the longest value, -9223372036854775808; a longer zero-padded number is
  // refused too.
  if (text.empty() || text.size() > 20) return std::nullopt;
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so ptr must have reached the end:
  // "12 " is refused, while "007" passes as 7.
  if (ec != std::errc() || ptr != end || text[0] == '+') return std::nullopt;
  return value;
}

}  // namespace

bool plain_identifier(std::string_view name) {
  const std::vector<std::string_view> parts = split(name, '.');
  if (parts.size() > 4) return false;
  for (std::string_view part : parts) {
    if (part.empty() || part.size() > MAX_IDENTIFIER) return false;
    if (!identifier_start(static_cast<unsigned char>(part[0]))) return false;
    for (char c : part)
      if (!identifier_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::optional<std::string> string_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\0') return std::nullopt;
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

RowCondition row_condition(std::string_view key, std::string_view key_columns) {
  if (key_columns.empty()) {
    const auto identi = decimal_integer(key);
    if (!identi)
      return refused(strprintf("IDENTI no es un numero entero (%.*s)",
                               static_cast<int>(std::min<size_t>(key.size(), MAX_KEY_TEXT)),
                               key.data()));
    return checked_length("IDENTI = " + std::to_string(*identi));
  }
  const std::vector<std::string_view> names = split(key_columns, ',');
  // With key_columns "A,B", the key "1~O'Neil" gives A = '1' AND B = 'O''Neil'. A "~" inside a
  // value adds a part, so the counts differ and the call is refused.
  const std::vector<std::string_view> values = split(key, '~');
  if (names.size() > MAX_KEYS || values.size() > MAX_KEYS)
    return refused(strprintf("Demasiadas claves (%zu nombres, %zu valores, maximo %zu)",
                             names.size(), values.size(), MAX_KEYS));
  if (names.size() != values.size())
    return refused(strprintf("Claves y valores no se corresponden (%zu nombres, %zu valores)",
                             names.size(), values.size()));
  std::string sql;
  for (size_t i = 0; i < names.size(); ++i) {
    // This limit covers the whole dotted name, so it is tighter than plain_identifier, which
    // allows MAX_IDENTIFIER characters in each part.
    if (names[i].size() > MAX_KEY_TEXT || !plain_identifier(names[i]))
      return refused("Nombre de clave no valido");
    if (values[i].size() > MAX_KEY_TEXT)
      return refused(strprintf("Valor de clave demasiado largo (%zu caracteres, maximo %zu)",
                               values[i].size(), MAX_KEY_TEXT));
    const auto literal = string_literal(values[i]);
    if (!literal) return refused("Valor de clave con un byte cero");
    if (i > 0) sql += " AND ";
    sql.append(names[i]).append(" = ").append(*literal);
  }
  // The limits per key do not bound the total: five one-letter names with 99-character values make
  // 5 * 105 + 4 * 5 = 545 characters, over 511.
  return checked_length(std::move(sql));
}

RowCondition equals_condition(std::string_view column, std::string_view value) {
  if (!plain_identifier(column)) return refused("Nombre de clave no valido");
  const auto literal = string_literal(value);
  if (!literal) return refused("Valor de clave con un byte cero");
  return checked_length(std::string(column) + " = " + *literal);
}

RowCondition record_condition(std::string_view record) {
  const bool digits = !record.empty() && record.size() <= MAX_RECORD_NUMBER &&
                      record.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) return refused("Numero de registro no valido");
  // Success leaves sql empty as well, so a caller must test ok() and not sql.
  return {};
}

RowCondition rowid_condition(std::string_view key) {
  if (key.size() > MAX_KEY_TEXT)
    return refused(strprintf("Valor de clave demasiado largo (%zu caracteres, maximo %zu)",
                             key.size(), MAX_KEY_TEXT));
  return equals_condition("ROWID", key);
}

}  // namespace ketu
