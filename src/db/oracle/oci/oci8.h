// The version 8 calls that move documents in and out of BLOB columns, as this system's
// own small call layer. Each call does its work through the driver manager on a
// connection of the layer (db/oracle/oci/logon.h): in the field the vendor's ODBC driver
// reaches Oracle; in tests PostgreSQL (bytea) and SQLite (blob) stand behind it.
//
// A LOB locator remembers the table, column and row condition of the SELECT that
// defined it; a LOB write streams through a data-at-execution parameter of an UPDATE of
// that row, a read streams the column back piece by piece. Where the products' SQL
// differs (the empty BLOB, FOR UPDATE, the length function) the layer goes by the
// product name the driver reports.
//
// Every call answers one of the status values below and never throws; a failure leaves
// its code and text in the error handle for OCIErrorGet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ketu::oci8 {

constexpr int OCI_SUCCESS = 0;
constexpr int OCI_SUCCESS_WITH_INFO = 1;
constexpr int OCI_NEED_DATA = 99;
constexpr int OCI_NO_DATA = 100;
constexpr int OCI_ERROR = -1;
constexpr int OCI_INVALID_HANDLE = -2;
constexpr int OCI_STILL_EXECUTE = -3123;
constexpr int OCI_CONTINUE = -24200;

// The piece of a LOB write (and the piece a read reports).
constexpr int OCI_ONE_PIECE = 0;
constexpr int OCI_FIRST_PIECE = 1;
constexpr int OCI_NEXT_PIECE = 2;
constexpr int OCI_LAST_PIECE = 3;

struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIStmt;
struct OCILobLocator;

// The environment of the calls (default mode).
int OCIEnvCreate(OCIEnv** envhpp);
// An error handle, a statement handle.
int OCIHandleAlloc(OCIEnv* envhp, OCIError** errhpp);
int OCIHandleAlloc(OCIEnv* envhp, OCIStmt** stmthpp);
// A LOB locator descriptor.
int OCIDescriptorAlloc(OCIEnv* envhp, OCILobLocator** locpp);

// Logs on: a service context of its own connection, autocommit off (work is made
// visible by OCITransCommit).
int OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchpp, std::string_view username,
             std::string_view password, std::string_view dbname);
// The product behind the service context, as its driver names it ("Oracle",
// "PostgreSQL", "SQLite"...).
std::string_view OCIServerName(const OCISvcCtx* svchp);

// The statement text, in the product's own syntax.
int OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, std::string_view text);
// Position 1 of a SELECT of one BLOB column, defined into a locator: executing the
// SELECT points the locator at that column of the row it finds.
int OCIDefineByPos(OCIStmt* stmtp, OCIError* errhp, int position, OCILobLocator* locp);
// Runs the statement once. A SELECT fetches its first row: OCI_NO_DATA when there is
// none.
int OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, int iters);

// The length of the LOB in bytes (a NULL value is 0 bytes long).
int OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* lenp);
// Reads *amtp bytes from offset (1 is the first byte) in pieces of at most bufl bytes:
// every call puts the next piece into bufp and its size into *amtp, and answers
// OCI_NEED_DATA while more is to come, OCI_SUCCESS with the last piece. *piecep says
// which piece it was.
int OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* amtp,
               uint32_t offset, void* bufp, uint32_t bufl, int* piecep);
// Writes a LOB of *amtp bytes in total from offset 1, bufl bytes of it per call:
// OCI_ONE_PIECE for all of it at once, else OCI_FIRST_PIECE, OCI_NEXT_PIECE...,
// OCI_LAST_PIECE. A first or next piece answers OCI_NEED_DATA, the last (or only) one
// OCI_SUCCESS once the row holds exactly those bytes: a longer value before is cut.
int OCILobWrite(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, uint32_t* amtp,
                uint32_t offset, const void* bufp, uint32_t bufl, int piece);

// Ends the transaction of the service context.
int OCITransCommit(OCISvcCtx* svchp, OCIError* errhp);
int OCITransRollback(OCISvcCtx* svchp, OCIError* errhp);

int OCIDescriptorFree(OCILobLocator* locp);
int OCIHandleFree(OCIStmt* stmtp);
int OCIHandleFree(OCIError* errhp);
int OCIHandleFree(OCIEnv* envhp);
// Disconnects and frees the service context.
int OCILogoff(OCISvcCtx* svchp, OCIError* errhp);

// The error record recordno (1: the first) of the last failed call on the handle: its
// code (the driver's native code, else -1) and text cut to bufsiz - 1 bytes. OCI_NO_DATA
// when there is none.
int OCIErrorGet(OCIError* errhp, int recordno, int* errcodep, char* bufp, size_t bufsiz);
// Whether that failure lost the connection: the session must log on again.
bool OCIErrorLostConnection(const OCIError* errhp);
// OCI_SUCCESS while the connection of the service context is alive, as its driver
// knows it (a server that ended it may have said so in a way of its own).
int OCIPing(OCISvcCtx* svchp, OCIError* errhp);

}  // namespace ketu::oci8
