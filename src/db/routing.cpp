/*
 * Turns the configured products, the table-list answers and a statement's routing flags into the
 * product that serves a given job. The functions keep no state and open nothing, so the same
 * settings give the same answer whenever they are asked. Two paths span several calls. For
 * statements, exec_plan picks the steps and the hacer_odbc value that fetch_product later reads to
 * find the rows again. For documents, document_lists says which lists matter, and their answers
 * feed document_route.
 */
#include "db/routing.h"

#include "db/cursor_table.h"
#include "module/process.h"

namespace ketu {

bool link_in_use(const Settings& s) {
  return s.tipobd == DB400 || s.tipobd1 == DB400;
}

// Never answers as400: with the AS/400 configured and no second product the result is none.
// startup_products relies on this to add the link just once.
Product startup_product(const Process& p) {
  const Settings& s = p.settings;
  // The AS/400 link has a second product only for the tables of sqlserver.ini.
  const bool second = s.tipobd == DB400 && !p.sqlini.absent();
  if (s.tipobd == ODBC || (second && s.companion == ODBC)) return Product::odbc;
  if (s.tipobd == SQLSERVER || (second && s.companion == SQLSERVER)) return Product::sqlserver;
  if (s.tipobd == ORACLE) return Product::oracle;
  return Product::none;
}

std::array<Product, 2> startup_products(const Process& p) {
  std::array<Product, 2> out{Product::none, Product::none};
  size_t n = 0;
  if (const Product first = startup_product(p); first != Product::none) out[n++] = first;
  if (link_in_use(p.settings)) out[n++] = Product::as400;
  return out;
}

// At most two entries fit by construction: the first test adds one, and the if/else chain adds one
// more. The AS/400 is not listed here; cursor_needs_reply_buffer covers its side.
std::array<Product, 2> cursor_products(const Process& p) {
  const Settings& s = p.settings;
  std::array<Product, 2> out{Product::none, Product::none};
  size_t n = 0;
  if (s.tipobd == ODBC || (s.tipobd1 == ODBC && !p.sqlini.absent())) out[n++] = Product::odbc;
  if (s.tipobd == SQLSERVER || (s.tipobd1 == SQLSERVER && !p.sqlini.absent()))
    out[n++] = Product::sqlserver;
  else if (s.tipobd == ORACLE)
    out[n++] = Product::oracle;
  return out;
}

bool cursor_needs_reply_buffer(const Process& p) {
  return link_in_use(p.settings);
}

// Both gates read tipobd alone, so an AS/400 that is only the second product does not skip
// transaction control.
ExecGates exec_gates(const Settings& s) {
  return {.trace_oracle = s.tipobd == ORACLE, .skip_transaction_control = s.tipobd == DB400};
}

ExecPlan exec_plan(const Settings& s, const RewriteFlags& f) {
  ExecPlan plan{};
  size_t n = 0;
  auto add = [&](Product product, int hacer_odbc) {
    // The bound keeps a further match from writing past the array; unused steps stay
    // Product::none.
    if (n < plan.size()) plan[n++] = {product, hacer_odbc};
  };
  // A prefixed statement that the DB2 rules mark for the AS/400 runs on the ODBC
  // source itself unless the AS/400 link is the second product: nothing else could run it.
  if ((s.tipobd == ODBC && f.con_prefijo == 0 && (f.hacer_as == 0 || s.tipobd1 != DB400)) ||
      (s.tipobd1 == ODBC && f.hacer_sql == 1))
    add(Product::odbc, f.hacer_sql ? HACER_ODBC : HACER_CONFIGURED);
  if ((s.tipobd == SQLSERVER && f.con_prefijo == 0 && f.hacer_as == 0) ||
      (s.tipobd1 == SQLSERVER && f.hacer_sql == 1))
    add(Product::sqlserver, f.hacer_sql ? HACER_SQLSERVER : HACER_CONFIGURED);
  if (s.tipobd == ORACLE) add(Product::oracle, -1);
  // hacer_sql shuts this step out, so a statement sent to the second product does not run on the
  // AS/400 too. With tipobd DB400, tipobd1 SQLSERVER and hacer_sql 1, the plan is the single step
  // sqlserver with HACER_SQLSERVER.
  if ((s.tipobd == DB400 || (s.tipobd1 == DB400 && f.hacer_as == 1) ||
       (s.tipobd == SQLSERVER && f.hacer_as == 1)) &&
      f.hacer_sql == 0)
    add(Product::as400, HACER_AS400);
  return plan;
}

Product fetch_product(const Settings& s, int hacer_odbc) {
  if ((s.tipobd == ODBC && hacer_odbc == HACER_CONFIGURED) || hacer_odbc == HACER_ODBC)
    return Product::odbc;
  if ((s.tipobd == SQLSERVER && hacer_odbc == HACER_CONFIGURED) || hacer_odbc == HACER_SQLSERVER)
    return Product::sqlserver;
  // With the AS/400 configured, any value other than the two explicit ones lands here,
  // HACER_CONFIGURED included.
  if ((s.tipobd == DB400 && hacer_odbc != HACER_SQLSERVER && hacer_odbc != HACER_ODBC) ||
      (s.tipobd1 == DB400 && hacer_odbc == HACER_AS400))
    return Product::as400;
  if (s.tipobd == ORACLE) return Product::oracle;
  return Product::none;
}

namespace {
Product configured_product(const Settings& s) {
  switch (s.tipobd) {
    case ODBC:
      return Product::odbc;
    case SQLSERVER:
      return Product::sqlserver;
    case ORACLE:
      return Product::oracle;
    case DB400:
      return Product::as400;
    default:
      return Product::none;
  }
}
}  // namespace

Product diccio_product(const Settings& s) {
  return configured_product(s);
}

Product lookup_product(const Settings& s) {
  return configured_product(s);
}

Product translation_product(const Settings& s) {
  const Product product = configured_product(s);
  return product == Product::odbc || product == Product::sqlserver ? product : Product::none;
}

namespace {
Product relational_product(int tipo) {
  if (tipo == ODBC) return Product::odbc;
  if (tipo == SQLSERVER) return Product::sqlserver;
  return Product::none;  // MySQL and the ODBC variants have no document way
}
}  // namespace

// A table in sqlini goes to tipobd1 with no fallback to the AS/400: if tipobd1 is neither ODBC nor
// SQLSERVER the product is none. With tipobd DB400, tipobd1 SQLSERVER and in_sqlini true, the
// route is sqlserver with table_hint and second_cursor set.
DocumentRoute document_route(const Settings& s, bool in_sqlini, bool in_db400ini) {
  DocumentRoute r;
  if (s.tipobd == ORACLE)
    r.product = Product::oracle;
  else if (s.tipobd == DB400)
    r.product = in_sqlini ? relational_product(s.tipobd1) : Product::as400;
  else if (s.tipobd == SQLSERVER && in_db400ini)
    r.product = Product::as400;
  else
    r.product = relational_product(s.tipobd);
  // The hint is SQL Server's own: any other source rejects the statement.
  r.table_hint =
      r.product == Product::sqlserver || (r.product == Product::odbc && s.origen == SQLSERVER);
  // DB-Library writes a text on a connection of its own; ODBC needs none.
  r.second_cursor = r.product == Product::sqlserver;
  r.by_record_number = r.product == Product::as400;
  return r;
}

// Must stay in step with document_route, which reads in_sqlini only under DB400 and in_db400ini
// only under SQLSERVER.
DocumentLists document_lists(const Settings& s) {
  return {.sqlini = s.tipobd == DB400, .db400ini = s.tipobd == SQLSERVER};
}

bool document_by_rowid(const Settings& s, Product product, bool to_page,
                       std::string_view key_columns) {
  // On Oracle to_page plays no part; on ODBC key_columns plays none.
  if (product == Product::oracle) return key_columns.empty();
  return product == Product::odbc && s.origen == ORACLE && !to_page;
}

Product image_product(const Settings& s, bool in_sqlini) {
  if (s.tipobd == SQLSERVER || (s.tipobd == DB400 && s.tipobd1 == SQLSERVER && in_sqlini))
    return Product::sqlserver;
  return Product::none;
}

// The session statements are the product's own: sent anywhere else they only fail.
OdbcSessionStatements odbc_session_statements(const Settings& s) {
  // Looks at origen alone, so the answer has meaning only for a cursor already known to be ODBC.
  if (s.origen == SQLSERVER) return OdbcSessionStatements::sqlserver;
  if (s.origen == ORACLE) return OdbcSessionStatements::oracle;
  return OdbcSessionStatements::none;
}

}  // namespace ketu
