// The PHP functions over a slot's variables and fields: daxdb_informa, daxdb_revisa,
// daxdb_entorno, daxdb_valor, daxdb_entolocal, daxdb_usuario, daxdb_idioma,
// daxdb_putenv, plus the session functions daxdb_sesion and daxdb_end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "module/page_variables.h"

namespace ketu {

class Host;
struct Process;

constexpr size_t MAX_INFORMA_VALUE = 8000;
constexpr size_t MAX_PUTENV = 5119;

// A PHP result: nullopt for FALSE, otherwise a string (or NULL where a function
// answers NULL, told by its comment).
using MaybeText = std::optional<std::string>;

std::string daxdb_sesion(Process& p, Host& host);
bool daxdb_end(Process& p, Host& host, std::string_view sesion);
// true: NULL result; false: FALSE.
bool daxdb_informa(Process& p, Host& host, std::string_view sesion, std::string_view name,
                   std::string_view value);
bool daxdb_revisa(Process& p, Host& host, std::string_view sesion);
bool daxdb_entorno(Process& p, Host& host, std::string_view sesion);
MaybeText daxdb_valor(Process& p, Host& host, std::string_view sesion, std::string_view name);
MaybeText daxdb_entolocal(Process& p, Host& host, std::string_view sesion, std::string_view name);
MaybeText daxdb_usuario(Process& p, Host& host, std::string_view sesion);
MaybeText daxdb_idioma(Process& p, Host& host, std::string_view sesion);
MaybeText daxdb_daxbase(Process& p, Host& host, std::string_view sesion, std::string_view table);
void daxdb_putenv(Process& p, std::string_view name, std::string_view value);


std::string kdaxinfo(Process& p);
[[noreturn]] void daxdb_killdll(Process& p);

}  // namespace ketu
