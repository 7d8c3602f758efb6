// The AS/400 layer: statements sent to the listener over the slot's link, their rows
// read from the batches the listener sends, the commands, and the dictionary entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/as400/link.h"
#include "db/product.h"

namespace ketu {

class Host;

// Set-up: the port asked of the listener (99999: no free session; -1 failure), and one
// attempt at the slot's connection (1 connected, 0 failed). ensure_link: as400/link.h.
int db400_detecta_port(Process& p, int igene, const std::string& server, int base_port);
int db400_abrir_bd(Process& p, Host* host, int igene);
// The EBCDIC tables (with the translation file) and the OEM ones, with their traces.
void load_ebcdic_tables(Process& p);

// The PHP functions of the link. daxdb_cmd and daxdb_cls answer FALSE (nullopt) for an
// over-long session; a value of null is the empty optional inside (an exchange that
// failed, or cls on the AS/400 path).
std::string daxdb_ping(Process& p, Host& host, std::string_view sesion);
struct LinkCallResult {
  bool is_false = false;
  std::optional<std::string> value;  // nullopt: null
};
LinkCallResult daxdb_cmd(Process& p, Host& host, std::string_view sesion, std::string_view command);
LinkCallResult daxdb_cls(Process& p, Host& host, std::string_view sesion, std::string_view text);

// The layer's branches.
bool exec_as400(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc);
FetchOutcome fetch_as400(Process& p, int igene, int icursor);
void diccio_as400(Process& p, int igene, const WorkArea& a, DiccioEntries& out);
// The sign-in's lookup over the link: the values as quoted literals, the first row.
LookupOutcome first_row_as400(Process& p, int igene, int icursor, const BoundQuery& query);
// Documents over the link (db400_graba_grafico, db400_lee_grafico into the call's sink),
// with the callers' "retorna" traces; failed leaves the document texts and the document
// cursor's error, serror and ssql for the page.
DocResult store_document_as400(DocumentCall& c);
DocResult read_document_as400(DocumentCall& c);

extern const ProductLayer as400_layer;

}  // namespace ketu
