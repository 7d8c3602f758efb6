// The Oracle product: a logon for the process, a cursor of the call layer per cursor
// opening, the statement and fetch branches, and documents as BLOBs over a session of
// their own. Its operations table is oracle_layer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "db/oracle/oci/oci7.h"
#include "db/product.h"

namespace ketu {

struct Process;
struct WorkArea;

struct OracleSession {
  Lda lda;                  // the process's logon, made by Abrir_bd
  std::string ora_nls;      // WWW_ORA_NLS
  // A statement and the commit or rollback that follows it run one at a time on the
  // logon: a rollback after a failure must never undo another page's statement that
  // has run and is waiting for its commit.
  std::mutex statement_lock;
};
OracleSession& oracle_session(Process& p);

// The cursor data area kept in a work area.
Cda* cursor_cda(WorkArea* a);

// Abrir_bd: the start-up logon (fatal on failure).
void Abrir_bd(Process& p);
// In a forked child: the parent's logon and cursors are forgotten, never closed.
void forget_inherited_oracle(Process& p);

// The Oracle side of a cursor: its cursor of the call layer with the session
// statements, and its closing.
void cursor_oracle(Process& p, int igene, int icursor, const std::string& nombrebd);
void close_cursor_oracle(Process& p, int igene, int icursor);
// The session statements a cursor opening runs, which a new connection of the logon
// (after the server ended the old one) runs too.
std::vector<std::string> session_statements_oracle(Process& p);
void free_area_handles_oracle(Process& p, int icursor);

// describe_define_oracle: the select list described and defined into the column
// entries; the number of columns, or -1 after an error (reported).
int describe_define_oracle(Process& p, int igene, int icursor, Cda* cda);
// oci_error_cursor: the text of cda.rc into serror (unless 1002), the page (with
// WWW_DESARROLLO 1), the session log and sql.log.
void oci_error_cursor(Process& p, int igene, int icursor, Cda* cda, const char* statement);

// "%.2f" of v into out (room for any double), as printf rounds it: how a floating
// define's value is shown.
size_t two_decimals(char* out, size_t room, double v);

bool exec_oracle(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc);
FetchOutcome fetch_oracle(Process& p, int igene, int icursor);
LookupOutcome oracle_first_row(Process& p, int igene, int icursor, const BoundQuery& query);

// Documents: the file into the BLOB column of the row, and the column's bytes into the
// call's sink, each in pieces over the transfer session.
DocResult check_document_oracle(DocumentCall& c);
DocResult store_document_oracle(DocumentCall& c);
DocResult read_document_oracle(DocumentCall& c);

extern const ProductLayer oracle_layer;

}  // namespace ketu
