// Documents as BLOBs over the version 8 session of the process: the file into the BLOB
// column of a row, and the column back into a sink, in pieces of LOB_PIECE bytes. The
// session is made at the first transfer and shared by the request threads; transfers
// on it run one at a time, each in a transaction of its own that ends in a commit, or
// in a rollback when it fails.
#pragma once

#include <string>

#include "db/oracle/oci/oci8.h"

namespace ketu {

class DocumentSink;
struct Process;

constexpr size_t LOB_PIECE = 1000000;
constexpr size_t MAX_LOB_STATEMENT = 1023;

// The arguments of a transfer, named as the traces name them. sclave is the row
// condition (the product-neutral part has checked the names and made literals of the
// values).
struct LobCall {
  Process& p;
  int igene = 0;
  std::string stabla, simagen, sidenti, sfilename, srowid, sclave;
  int fd = -1;  // writing: the open file and its length
  long long filelen = 0;
  DocumentSink* sink = nullptr;  // reading: where the bytes go
  // After a failure: the code and text for the page, and the statement last built.
  int error = 0;
  std::string serror, statement;
};

// 0 when the session is (or now is) logged on; -1 after a failure reported through
// OCI_checkerr. The caller holds the transfer lock.
int abrir_bd_oci8(Process& p, int igene);

// 0 when the file was stored and committed; -1 otherwise (nothing of it stays).
int OCI_graba_grafico(LobCall& c);
// 0 when the BLOB went to the sink whole and the transaction was committed; -1
// otherwise.
int OCI_lee_grafico(LobCall& c);

// The report of a failed call: into the session log at trace level 1 and into sql.log
// with the statement and the page's REQUEST_URI. Answers the report's error text (the
// first error record, or the status) for the page.
std::string OCI_checkerr(Process& p, int status, oci8::OCIError* errhp, int igene,
                         const std::string& statement, int* code = nullptr);

}  // namespace ketu
