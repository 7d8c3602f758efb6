// daxdb_valida_usuario: the login of the pages. A new slot, its INI variables, the user
// checked against xw_usuarios (by name and password, or by the account the web server
// authenticated), and the user's name and language kept in the slot.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

class Host;
struct Process;

// The session number as text for a valid user, "0" otherwise.
std::string daxdb_valida_usuario(Process& p, Host& host, std::string_view user,
                                 std::string_view password);

}  // namespace ketu
