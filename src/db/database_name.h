// The database a SQL Server session changes to. Its name comes from settings and INI
// files, which a page can choose: it reaches the server only as a quoted identifier,
// never as statement text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

constexpr size_t MAX_DATABASE_NAME = 128;  // SQL Server's longest identifier

// "use [name]" with every ']' of the name doubled (trailing blanks, CR and LF removed);
// nullopt for a name that no identifier can be: empty, longer than MAX_DATABASE_NAME,
// or holding a control character.
std::optional<std::string> use_database_statement(std::string_view nombrebd);

}  // namespace ketu
