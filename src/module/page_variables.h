// What every layer reads of the page a slot serves: the values of its page block and
// of its entorno block (the "" of a name not there), and the page for sql.log entries.
#pragma once

#include <string>
#include <string_view>

namespace ketu {

struct Process;

// busca_post / busca_entorno: lookups in a slot's page and entorno blocks.
std::string busca_post(const Process& p, int igene, std::string_view name);
std::string busca_entorno(const Process& p, int igene, std::string_view name);
// The page the slot is serving (its REQUEST_URI), as a sql.log entry names it.
inline std::string page_of(const Process& p, int igene) {
  return busca_post(p, igene, "REQUEST_URI");
}

}  // namespace ketu
