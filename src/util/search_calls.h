// The listing search of a session: daxdb_search_ini opens the slot's output file,
// daxdb_search_file appends the matching lines of one listing to it, and
// daxdb_search_close closes it and answers how many lines matched.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

class Host;
struct Process;

// The arguments of daxdb_search_file after the session, as the page gives them.
struct SearchRequest {
  std::string_view listing;
  std::string_view text;
  std::string_view previo;
  std::string_view mayus;
  std::string_view forma;
  std::string_view pagina;
};

// false: FALSE (a session argument that is refused); true: NULL.
bool daxdb_search_ini(Process& p, Host& host, std::string_view sesion, std::string_view documento);
bool daxdb_search_file(Process& p, Host& host, std::string_view sesion, const SearchRequest& r);
// The match count as a decimal string; nullopt: FALSE.
std::optional<std::string> daxdb_search_close(Process& p, Host& host, std::string_view sesion);

}  // namespace ketu
