// The row a document call names, as the condition of its statement: the IDENTI value
// alone, or up to MAX_KEYS key columns paired with "~"-separated values. Names enter the
// statement only when they are plain SQL identifiers, values only as data (a number that
// is one, or a string literal with its quotes doubled), and the whole condition fits
// MAX_CONDITION characters; anything else is refused before a statement is built.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

constexpr size_t MAX_KEYS = 20;           // key names, and key values
constexpr size_t MAX_KEY_TEXT = 99;       // characters of one key name or value
constexpr size_t MAX_CONDITION = 511;     // characters of the whole condition
constexpr size_t MAX_IDENTIFIER = 128;    // characters of one part of a name
constexpr size_t MAX_RECORD_NUMBER = 16;  // the AS/400 request's field for it

// Letters, digits and underscores, not starting with a digit, in up to four parts
// joined by single points (qualifiers and the name).
bool plain_identifier(std::string_view name);

// The text as an SQL string literal: in single quotes, each embedded quote doubled.
// nullopt for a text with a zero byte, which no literal can carry whole.
std::optional<std::string> string_literal(std::string_view text);

struct RowCondition {
  std::string sql;    // the condition, without WHERE
  std::string error;  // why the call is refused, when sql is empty
  bool ok() const { return error.empty(); }
};

// key: the IDENTI value when key_columns is empty, else the "~"-separated values of
// the ","-separated key_columns.
RowCondition row_condition(std::string_view key, std::string_view key_columns);

// column = 'value', for the one-key lookups (the image tables, a ROWID).
RowCondition equals_condition(std::string_view column, std::string_view value);
// ROWID = 'key': a key value like any other, of at most MAX_KEY_TEXT characters.
RowCondition rowid_condition(std::string_view key);

// The AS/400 names a record by its relative record number, sent in a field of its own:
// 1 to MAX_RECORD_NUMBER digits. No condition text; refused otherwise.
RowCondition record_condition(std::string_view record);

}  // namespace ketu
