// daxdb_tradu: a page text in the session's language, looked up by its key in
// xw_ddescri; the base (Spanish) text when there is no translation.
#pragma once

#include <string>
#include <string_view>

#include "session/variables.h"

namespace ketu {

class Host;
struct Process;

// The language number of a DAXIDIOMA value: its leading decimal value, replaced by the
// number of a language code that matches exactly; 1 (the base language) for 0.
int language_number(std::string_view daxidioma);

// traduce_clave: text replaced by its translation when one is found.
void traduce_clave(Process& p, Host& host, int igene, std::string_view key, std::string& text);

// FALSE (nullopt) for a session argument that cannot be decoded.
MaybeText daxdb_tradu(Process& p, Host& host, std::string_view sesion, std::string_view key,
                      std::string_view text);

}  // namespace ketu
