// The document functions: daxdb_graba_grafico stores a file into a column of a row,
// daxdb_lee_grafico and daxdb_pantalla_grafico read a column's value into a file or
// into the page, daxdb_grafico and daxdb_graficot copy a row of the image tables into
// a file. Each checks its names and builds the row condition here, asks the routing
// for the product, and hands the bytes to that product's layer.
#pragma once

#include <string_view>

namespace ketu {

class Host;
struct Process;

enum class DocAnswer {
  done,        // "0"
  failed,      // "1"
  no_session,  // FALSE: the session argument was refused
  null,        // NULL: the file to store could not be read
};

struct DocumentArgs {
  std::string_view sesion, tabla, campo, clave, fichero, claves;
};

DocAnswer daxdb_graba_grafico(Process& p, Host& host, const DocumentArgs& a);
DocAnswer daxdb_lee_grafico(Process& p, Host& host, const DocumentArgs& a);
// fichero is not used: the bytes go into the page.
DocAnswer daxdb_pantalla_grafico(Process& p, Host& host, const DocumentArgs& a);

// The DOCU value of the XW_IMAGEN (daxdb_grafico) or XW_IMAGENT (daxdb_graficot) row
// whose LISINTERNO is clave, into fichero.
DocAnswer daxdb_grafico(Process& p, Host& host, std::string_view sesion, std::string_view fichero,
                        std::string_view clave);
DocAnswer daxdb_graficot(Process& p, Host& host, std::string_view sesion, std::string_view fichero,
                         std::string_view clave);

}  // namespace ketu
