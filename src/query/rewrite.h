// Rewriting of a statement written in the pages' SQL (SQL Server's dialect, tables
// prefixed MERKO_) for the product that will run it, and the routing flags that
// choose that product. Pure text work: no connection, no process state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/routing.h"
#include "module/prefix_value.h"
#include "module/table_lists.h"

namespace ketu {

constexpr size_t MAX_PATTERN = 511;  // a pattern or replacement built from a name

struct RewriteConfig {
  int tipobd = 1;
  int tipobd1 = 0;
  int origen = 1;
  std::string merko;                    // value of MERKO_, "" when unset
  const TableList* sqlini = nullptr;    // sqlserver.ini (nullptr = absent)
  const TableList* db400ini = nullptr;  // db400.ini (nullptr = absent)
};

struct RewriteResult {
  bool ok = true;
  std::string error;  // why the statement was refused (ok false): nothing may be sent
  RewriteFlags flags;
};

// The statement's kind from its first six characters, upper-cased: 0 SELECT,
// 2 UPDATE, 3 DELETE, 1 any other.
int classify_statement(std::string_view sente, std::string* primera = nullptr);

// Rewrites sente in place. tipo_sente and primera are those of the statement before
// rewriting. trace, when set, receives the rewriting's trace lines. A statement over
// MAX_STATEMENT characters, or one whose rewritten form is, or whose names would build
// a pattern past MAX_PATTERN, is refused: ok false, sente left as given, flags all 0.
// The steps in between may be longer, up to the statement buffer.
// So is a statement that the prefix mapping would change while the MERKO_ value is
// one that refuse_prefix_value refuses.
RewriteResult rewrite_statement(const RewriteConfig& config, std::string& sente, int tipo_sente,
                                std::string_view primera,
                                const std::function<void(std::string_view)>& trace = {});

// reemplaza: replaces the first occurrence of patron (else of its lower-case form) by
// reemplazo, when limite is 0 or the occurrence's offset is not beyond it; with
// todas 1, again from the start until none is left. Returns the number replaced.
// Always ends: an empty patron replaces nothing, a reemplazo that holds patron (or its
// lower-case form) is made once, todas 1 repeats at most 66,000 times or once per
// character of a longer texto, and no replacement makes texto longer than 65,999
// characters (or its own length, when longer).
int reemplaza(std::string_view patron, std::string_view reemplazo, std::string& texto, int limite,
              int todas);

}  // namespace ketu
