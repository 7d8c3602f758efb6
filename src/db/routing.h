// Which product serves what: every test of the configured products (tipobd, tipobd1),
// the product behind an ODBC source (origen), the table lists and the routing flags
// that picks a product lives here, one small function per decision. The rewriting
// rules keep their own tests of the same values (query/rewrite.cpp).
#pragma once

#include <array>
#include <string_view>

#include "db/product.h"

namespace ketu {

struct Process;
struct Settings;

// What the rewriting rules found in a statement (query/rewrite.h), the routing flags
// that exec_plan reads.
struct RewriteFlags {
  int con_prefijo = 0;
  int hacer_as = 0;
  int hacer_sql = 0;
  int top = 0;
};

// Whether the AS/400 link is in use: the configured product, or the second one that
// WWW_TIPOBD1 names. The link's functions, its start-up and the doctor all ask this.
bool link_in_use(const Settings& s);

// The connection start-up logs in to (step 18 of start-up), or that a worker forked
// after start-up opens again for itself.
Product startup_product(const Process& p);
// Every product start-up opens, in order (Product::none ends the list): that connection,
// then the AS/400 link (step 19: its slots, settings and tables, no connection yet).
std::array<Product, 2> startup_products(const Process& p);

// The products whose side a cursor opens and releases, in order; Product::none ends
// the list.
std::array<Product, 2> cursor_products(const Process& p);
// Whether cursors keep the AS/400 reply buffer.
bool cursor_needs_reply_buffer(const Process& p);

// What a daxdb_exec runs before any product: the gates of the configured product.
struct ExecGates {
  bool trace_oracle = false;              // the "(ORA-0)" trace line
  bool skip_transaction_control = false;  // BEGIN TRANS, COMMIT TRANSACTION, SET DATEFORMAT
};
ExecGates exec_gates(const Settings& s);

// The products a statement runs on, in order: each step that succeeds goes on to the
// next. hacer_odbc is what the cursor records for daxdb_fetch (-1: left as it is).
struct ExecStep {
  Product product = Product::none;
  int hacer_odbc = -1;
};
using ExecPlan = std::array<ExecStep, 2>;
ExecPlan exec_plan(const Settings& s, const RewriteFlags& f);

// The product whose branch reads the rows of a cursor's statement.
Product fetch_product(const Settings& s, int hacer_odbc);
// The product that describes a cursor's columns for daxdb_diccio.
Product diccio_product(const Settings& s);
// The product that runs the login's query, and the translation's (which only SQL
// Server and ODBC answer; elsewhere pages get their base texts).
Product lookup_product(const Settings& s);
Product translation_product(const Settings& s);

// The way of a document call (store or read) by the configured products and the
// table lists: the product, whether it takes SQL Server's table hint, and whether it
// writes on a second cursor of the call. Product::none: no product of this process
// stores documents for the table.
struct DocumentRoute {
  Product product = Product::none;
  bool table_hint = false;
  bool second_cursor = false;
  // The AS/400 names the record by its relative record number (no row condition), and
  // reports a local file it cannot open as its own failure ("1"), not as null.
  bool by_record_number = false;
};
DocumentRoute document_route(const Settings& s, bool in_sqlini, bool in_db400ini);
// Which table lists a document or image call looks its table up in (those that can
// change its way): sqlserver.ini beside the AS/400 link, db400.ini beside SQL Server.
struct DocumentLists {
  bool sqlini = false;
  bool db400ini = false;
};
DocumentLists document_lists(const Settings& s);
// Whether a document's row is named by its ROWID (the key) rather than by IDENTI or the
// key columns: on an ODBC source with Oracle behind it when storing or reading into a
// file; on the Oracle layer whenever no key column is given.
bool document_by_rowid(const Settings& s, Product product, bool to_page,
                       std::string_view key_columns);
// The image tables live in the SQL Server database: Product::none elsewhere.
Product image_product(const Settings& s, bool in_sqlini);

// The session statements a new ODBC cursor sends, by the product behind the source.
enum class OdbcSessionStatements { none, sqlserver, oracle };
OdbcSessionStatements odbc_session_statements(const Settings& s);

}  // namespace ketu
