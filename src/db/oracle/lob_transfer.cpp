#include "db/oracle/lob_transfer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "db/oracle/oci/lob_dialect.h"
#include "db/oracle/oci/logon_settings.h"
#include "db/product.h"
#include "module/process.h"
#include "module/slots.h"
#include "module/sql_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {

using namespace oci8;

namespace {

// The version 8 session of the process. Its one connection carries one transaction at
// a time, so a transfer holds the lock from its first statement to its commit or
// rollback: two pages never share a transaction, and the driver never sees two
// threads at once.
struct Oci8Session {
  std::mutex transfer_lock;
  // The environment and error handles outlive a lost connection: drop_session clears only svchp,
  // and the next logon in the same process reuses these two.
  OCIEnv* envhp = nullptr;
  OCIError* errhp = nullptr;
  OCISvcCtx* svchp = nullptr;
  bool connected = false;
  pid_t pid = 0;  // the process that logged on: a forked child logs on again
};

// Built at the first call, which the language makes thread-safe, so each caller gets the same
// object and the same lock.
Oci8Session& session() {
  static Oci8Session s;
  return s;
}

// A session whose connection was lost logs on again at the next transfer. In a forked
// child the parent's handles are left alone: they are never used there.
void drop_session(Oci8Session& s, bool ours) {
  // Clearing connected is what sends the next abrir_bd_oci8 through a new logon. With ours false
  // the service handle is forgotten without a logoff, which would otherwise speak on the parent's
  // connection.
  if (ours && s.svchp) OCILogoff(s.svchp, s.errhp);
  s.svchp = nullptr;
  s.connected = false;
}

// Null for OCI_SUCCESS and for a status not listed; OCI_checkerr then writes the number instead of
// a name.
const char* status_name(int status) {
  switch (status) {
    case OCI_SUCCESS_WITH_INFO:
      return "OCI_SUCCESS_WITH_INFO";
    case OCI_ERROR:
      return "OCI_ERROR";
    case OCI_NEED_DATA:
      return "OCI_NEED_DATA";
    case OCI_NO_DATA:
      return "OCI_NO_DATA";
    case OCI_INVALID_HANDLE:
      return "OCI_INVALID_HANDLE";
    case OCI_STILL_EXECUTE:
      return "OCI_STILL_EXECUTE";
    case OCI_CONTINUE:
      return "OCI_CONTINUE";
  }
  return nullptr;
}

// The statement handle and locator of one statement of a transfer.
struct LobStatement {
  OCIStmt* stmtp = nullptr;
  OCILobLocator* locp = nullptr;
  ~LobStatement() { release(); }
  // May run several times on one object: the pointers go back to null, so the destructor finds
  // nothing to free after an explicit release.
  void release() {
    if (locp) OCIDescriptorFree(locp);
    if (stmtp) OCIHandleFree(stmtp);
    locp = nullptr;
    stmtp = nullptr;
  }
};

// One transfer on the session: its trace name, the statement last built, and its end.
class Transfer {
 public:
  // Blocks until the transfer now on the session ends. Members are built in their declaration
  // order, so s_ is set before lock_ uses it.
  Transfer(LobCall& c, const char* fn) : c_(c), fn_(fn), s_(session()), lock_(s_.transfer_lock) {}

  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const char* fn() const { return fn_; }
  OCISvcCtx* svc() const { return s_.svchp; }
  OCIError* err() const { return s_.errhp; }

  // The common preparation: the session, the empty BLOB for a NULL column, then the
  // row's locator (locked for writing). OCI_SUCCESS, or the failing status.
  int prepare(bool for_update) {
    if (abrir_bd_oci8(c_.p, c_.igene) != 0) {
      char why[512] = "";
      OCIErrorGet(err(), 1, &c_.error, why, sizeof why);
      c_.serror = std::string("No se ha podido abrir la sesion ORACLE (OCI8): ") + why;
      reported_ = true;
      return OCI_ERROR;
    }
    const LobDialect d = lob_dialect(OCIServerName(svc()));
    const std::string update = "UPDATE " + c_.stabla + " SET " + c_.simagen + " = " +
                               std::string(empty_blob(d)) + " WHERE " + c_.sclave + " AND " +
                               c_.simagen + " IS NULL";
    const std::string select = "SELECT " + c_.simagen + " FROM " + c_.stabla + " WHERE " +
                               c_.sclave +
                               std::string(for_update ? row_lock_clause(d) : read_lock_clause(d));
    // One document is one row: a condition that names several is refused in the
    // transfer's own transaction, before a byte of the document moves.
    const std::string several =
        "SELECT COUNT(*) FROM " + c_.stabla + " WHERE " + c_.sclave + " HAVING COUNT(*) > 1";
    for (const std::string* sql : {&several, &update, &select}) {
      if (sql->size() > MAX_LOB_STATEMENT) {
        c_.statement = *sql;
        return refuse(strprintf("Sentencia demasiado larga (%zu caracteres, maximo %zu)",
                                sql->size(), MAX_LOB_STATEMENT));
      }
    }
    // The UPDATE comes first: it takes the write lock before any read of the transaction
    // (on SQLite a read first would leave two transfers each holding a read lock that the
    // other's write waits for), and what it did to several rows is rolled back with the
    // refusal.
    int status = run(update);
    if (status != OCI_SUCCESS) return status;
    status = run_without_locator(several);
    if (status == OCI_SUCCESS)
      return refuse(
          strprintf("La condicion (%s) de %s cumple mas de una fila: un documento es "
                    "una sola fila",
                    c_.sclave.c_str(), c_.stabla.c_str()));
    if (status != OCI_NO_DATA) return status;
    status = run(select);
    if (status == OCI_NO_DATA) {
      c_.error = OCI_NO_DATA;
      c_.serror = strprintf("Ninguna fila de %s cumple la condicion (%s)", c_.stabla.c_str(),
                            c_.sclave.c_str());
    }
    return status;
  }

  // Valid only until the next run, commit or fail, as each of them releases the statement.
  OCILobLocator* locator() const { return stmt_.locp; }

  // A failing call: its report, the rollback of what the transfer did, the handles
  // freed. Answers -1.
  int fail(int status) {
    // With no text yet, the report supplies both text and code. With a text from prepare or
    // refuse, the report is only logged, and not even that when reported_ says it was done.
    if (c_.serror.empty())
      c_.serror = OCI_checkerr(c_.p, status, err(), c_.igene, c_.statement, &c_.error);
    else if (!reported_)
      OCI_checkerr(c_.p, status, err(), c_.igene, c_.statement);
    // A failed transfer never leaves 0 as its code.
    if (c_.error == 0) c_.error = -1;
    // The ping is sent only when the error handle does not already show a lost connection. The
    // answer decides whether a rollback is worth sending.
    const bool lost =
        OCIErrorLostConnection(err()) || (svc() && OCIPing(svc(), err()) != OCI_SUCCESS);
    // The handles go before the connection they were used on may be dropped.
    stmt_.release();
    if (svc() && !lost) {
      const int rb = OCITransRollback(svc(), err());
      if (rb != OCI_SUCCESS) OCI_checkerr(c_.p, rb, err(), c_.igene, "rollback");
    }
    // Asked again because the rollback itself may have found the connection gone.
    if (lost || OCIErrorLostConnection(err())) drop_session(s_, true);
    return -1;
  }

  // A failure of the transfer's own (the file, the sink, a limit): no call failed.
  int refuse(std::string why) {
    // Only records the failure. The OCI_ERROR it answers must reach fail, which does the rollback:
    // hence the form t.fail(t.refuse(...)).
    c_.error = -1;
    c_.serror = std::move(why);
    return OCI_ERROR;
  }

  // The commit that ends a transfer that worked, and the handles freed: 0 or -1.
  int commit() {
    stmt_.release();
    const int status = OCITransCommit(svc(), err());
    if (status != OCI_SUCCESS) {
      // Replaces the last statement's text, so the log entry shows that the commit failed.
      c_.statement = "commit";
      return fail(status);
    }
    return 0;
  }

 private:
  // Prepares and runs one statement of the preparation, its position 1 defined into a
  // new locator.
  int run(const std::string& sql) {
    c_.statement = sql;
    slot_log1f(c_.p, c_.igene, "%s(%d). query(%s)\n", fn_, c_.igene, sql.c_str());
    // Frees the previous statement's handles: when the SELECT runs, those of the UPDATE are gone.
    stmt_.release();
    // Each step runs only if the one before succeeded, and the first failing status is the answer.
    // Handles already allocated stay in stmt_, where release finds them.
    int status = OCIHandleAlloc(s_.envhp, &stmt_.stmtp);
    if (status == OCI_SUCCESS) status = OCIDescriptorAlloc(s_.envhp, &stmt_.locp);
    if (status == OCI_SUCCESS) status = OCIStmtPrepare(stmt_.stmtp, err(), sql);
    if (status == OCI_SUCCESS) status = OCIDefineByPos(stmt_.stmtp, err(), 1, stmt_.locp);
    // One iteration executes a SELECT and fetches its first row into the locator, so the define
    // must come first; a condition that matches no row shows here as OCI_NO_DATA.
    if (status == OCI_SUCCESS) status = OCIStmtExecute(svc(), stmt_.stmtp, err(), 1);
    return status;
  }

  // A statement of the preparation whose answer is only whether it finds a row.
  int run_without_locator(const std::string& sql) {
    c_.statement = sql;
    slot_log1f(c_.p, c_.igene, "%s(%d). query(%s)\n", fn_, c_.igene, sql.c_str());
    stmt_.release();
    int status = OCIHandleAlloc(s_.envhp, &stmt_.stmtp);
    if (status == OCI_SUCCESS) status = OCIStmtPrepare(stmt_.stmtp, err(), sql);
    if (status == OCI_SUCCESS) status = OCIStmtExecute(svc(), stmt_.stmtp, err(), 1);
    stmt_.release();
    return status;
  }

  // Held by reference: the LobCall must outlive the transfer, which writes its results there.
  LobCall& c_;
  const char* fn_;
  Oci8Session& s_;
  std::lock_guard<std::mutex> lock_;
  // Declared after lock_ and so destroyed before it: the handles are freed while the session is
  // still locked.
  LobStatement stmt_;
  bool reported_ = false;  // the failure has had its report already
};

// Called before the Transfer is built, so a request's arguments are traced even while it waits for
// the lock.
void trace_arguments(const LobCall& c, const char* fn) {
  slot_log1f(c.p, c.igene,
             "%s(%d). stabla(%s), simagen(%s), srowid(%s), sidenti(%s), sfilename(%s)\n", fn,
             c.igene, c.stabla.c_str(), c.simagen.c_str(), c.srowid.c_str(), c.sidenti.c_str(),
             c.sfilename.c_str());
  slot_log1f(c.p, c.igene, "%s(%d). srowid(%s), sidenti(%s), sclave(%s)\n", fn, c.igene,
             c.srowid.c_str(), c.sidenti.c_str(), c.sclave.c_str());
}

}  // namespace

int abrir_bd_oci8(Process& p, int igene) {
  Oci8Session& s = session();
  const pid_t pid = getpid();
  if (s.connected && s.pid == pid) return 0;
  // Also true at the first call, when pid is 0; the handles are null then and the reset changes
  // nothing.
  if (s.pid != pid) {
    // Inherited from the parent: left as it is.
    s.envhp = nullptr;
    s.errhp = nullptr;
    drop_session(s, false);
  }
  // Set before the logon is tried, so a retry after a failed one keeps the handles already made.
  s.pid = pid;
  int status = s.envhp ? OCI_SUCCESS : OCIEnvCreate(&s.envhp);
  if (status == OCI_SUCCESS && !s.errhp) status = OCIHandleAlloc(s.envhp, &s.errhp);
  if (status == OCI_SUCCESS) {
    const OracleLogon logon = oracle_logon_settings();
    status = OCILogon(s.envhp, s.errhp, &s.svchp, logon.user, logon.password, logon.tns);
  }
  // connected stays false, so the next transfer tries the logon again.
  if (status != OCI_SUCCESS) {
    OCI_checkerr(p, status, s.errhp, igene, "");
    return -1;
  }
  s.connected = true;
  return 0;
}

std::string OCI_checkerr(Process& p, int status, OCIError* errhp, int igene,
                         const std::string& statement, int* code) {
  std::string report = strprintf("OCI_checkerr. igene(%d), errhp(%ld), status(%d)\n", igene,
                                 static_cast<long>(reinterpret_cast<intptr_t>(errhp)), status);
  std::string why;
  int errcode = status;
  const char* name = status_name(status);
  if (name) report += strprintf("OCI_checkerr(%d). status = %s\n", igene, name);
  if (status == OCI_SUCCESS_WITH_INFO || status == OCI_ERROR) {
    char message[512] = "";
    int record_code = 0;
    OCIErrorGet(errhp, 1, &record_code, message, sizeof message);
    if (record_code != 0) {
      report += strprintf("OCI_checkerr(%d). ERROR CODE = %d\n", igene, record_code);
      report += strprintf("OCI_checkerr(%d). %.*s\n", igene, 512, message);
      why = message;
      errcode = record_code;
    }
  } else if (status != OCI_SUCCESS && !name) {
    report += strprintf("OCI_checkerr(%d). default. status(%d)\n", igene, status);
  }
  if (why.empty()) why = name ? std::string("status = ") + name : strprintf("status(%d)", status);
  slot_log1(p, igene, report);
  sql_log_entry(p, igene, report + bracketed_sql_line(statement.c_str()));
  if (code) *code = errcode != 0 ? errcode : -1;
  return why;
}

int OCI_graba_grafico(LobCall& c) {
  const char* fn = "OCI_graba_grafico";
  trace_arguments(c, fn);
  Transfer t(c, fn);
  int status = t.prepare(true);
  if (status != OCI_SUCCESS) return t.fail(status);
  const int igene = c.igene;
  slot_log1f(c.p, igene, "OCI_graba_grafico(%d). stabla(%s), simagen(%s), sidenti(%s)\n", igene,
             c.stabla.c_str(), c.simagen.c_str(), c.sidenti.c_str());
  const long long filelen = c.filelen;
  // The length travels in a 32-bit amount: 4294967295 bytes pass, one more is refused before
  // anything is written.
  if (filelen > UINT32_MAX)
    return t.fail(t.refuse(strprintf("Fichero de %lld bytes: un BLOB guarda hasta 4 GB", filelen)));
  std::vector<char> buf(LOB_PIECE);
  long long nbytes = std::min<long long>(filelen, LOB_PIECE);
  // Answers n or -1, never a short count, so a piece is either full or a failure.
  auto read_piece = [&](long long offset, long long n) {
    if (read_whole_at(c.fd, buf.data(), static_cast<size_t>(n), static_cast<off_t>(offset)))
      return n;
    return -1LL;
  };
  const long long result = read_piece(0, nbytes);
  long long remainder = filelen - nbytes;
  slot_log1f(c.p, igene,
             "OCI_graba_grafico(%d). result(%lld), remainder(%lld), filelen(%lld), nbytes(%lld)\n",
             igene, result, remainder, filelen, nbytes);
  slot_log1f(c.p, igene,
             "OCI_graba_grafico(%d). OCI_ONE_PIECE(%d), OCI_FIRST_PIECE(%d), OCI_NEXT_PIECE(%d), "
             "OCI_LAST_PIECE(%d)\n",
             igene, OCI_ONE_PIECE, OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE);
  slot_log1f(c.p, igene, "OCI_graba_grafico(%d). remainder(%lld)\n", igene, remainder);
  // An errno of 0 is worded as a file that became shorter; "at" is the count of bytes sent before
  // the failing read.
  auto file_failed = [&](long long at) {
    return t.fail(
        t.refuse(strprintf("Imposible leer %s: %s (%lld de %lld bytes)", c.sfilename.c_str(),
                           errno ? std::strerror(errno) : "fichero acortado", at, filelen)));
  };
  if (result < 0) return file_failed(0);
  // LOB offsets count from 1. It stays 1 for each piece, as a piecewise write goes on from where
  // the last piece ended.
  const uint32_t offset = 1;
  // amtp is the length of the whole BLOB in each call, not of the piece, and is set afresh because
  // the call writes back into it. The piece's own length is n.
  auto write = [&](const char* label, int piece, long long n) {
    uint32_t amtp = static_cast<uint32_t>(filelen);
    status = OCILobWrite(t.svc(), t.err(), t.locator(), &amtp, offset, buf.data(),
                         static_cast<uint32_t>(n), piece);
    slot_log1f(c.p, igene,
               "OCI_graba_grafico(%d). (%s). status(%d), piece(%d), amtp(%u),  offset(%u), "
               "nbytes(%lld), filelen(%lld), remainder(%lld)\n",
               igene, label, status, piece, amtp, offset, n, filelen, remainder);
    return status;
  };
  c.statement = "OCILobWrite " + c.stabla + "." + c.simagen + " WHERE " + c.sclave;
  // A file of up to LOB_PIECE bytes goes in one call; an empty one too, as 0 equals 0.
  if (filelen == nbytes) {
    if (write("a1", OCI_ONE_PIECE, nbytes) != OCI_SUCCESS) return t.fail(status);
  } else {
    // OCI_NEED_DATA is the good answer while pieces remain, so even OCI_SUCCESS counts as a
    // failure here.
    if (write("a2", OCI_FIRST_PIECE, nbytes) != OCI_NEED_DATA) return t.fail(status);
    long long sent = nbytes;
    // sent + remainder equals filelen at each turn. For 2500000 bytes the first piece leaves
    // 1500000, then "b" sends 1000000 and "c" the last 500000; for 2000000 there is no "b".
    while (remainder > 0) {
      const long long n = std::min<long long>(remainder, LOB_PIECE);
      if (read_piece(sent, n) < 0) return file_failed(sent);
      remainder -= n;
      sent += n;
      const bool last = remainder == 0;
      if (write(last ? "c" : "b", last ? OCI_LAST_PIECE : OCI_NEXT_PIECE, n) !=
          (last ? OCI_SUCCESS : OCI_NEED_DATA))
        return t.fail(status);
    }
  }
  // Only a trace line: c.fd is not closed here and stays with the caller.
  slot_log1f(c.p, igene, "OCI_graba_grafico(%d). fclose(fp)\n", igene);
  return t.commit();
}

int OCI_lee_grafico(LobCall& c) {
  const char* fn = "OCI_lee_grafico";
  trace_arguments(c, fn);
  Transfer t(c, fn);
  int status = t.prepare(false);
  if (status != OCI_SUCCESS) return t.fail(status);
  const int igene = c.igene;
  slot_log1f(c.p, igene, "OCI_lee_grafico(%d). stabla(%s), simagen(%s), srowid(%s), sidenti(%s)\n",
             igene, c.stabla.c_str(), c.simagen.c_str(), c.srowid.c_str(), c.sidenti.c_str());
  uint32_t text_len = 0;
  c.statement = "OCILobGetLength " + c.stabla + "." + c.simagen + " WHERE " + c.sclave;
  status = OCILobGetLength(t.svc(), t.err(), t.locator(), &text_len);
  if (status != OCI_SUCCESS) return t.fail(status);
  slot_log1f(
      c.p, igene,
      "OCI_lee_grafico(%d). stabla(%s), simagen(%s), srowid(%s), sidenti(%s), text_len(%u)\n",
      igene, c.stabla.c_str(), c.simagen.c_str(), c.srowid.c_str(), c.sidenti.c_str(), text_len);
  const uint32_t bufl = static_cast<uint32_t>(std::min<size_t>(text_len, LOB_PIECE));
  // At least one byte, so that an empty BLOB still has a buffer to point to.
  std::vector<char> buf(std::max<uint32_t>(bufl, 1));
  c.statement = "OCILobRead " + c.stabla + "." + c.simagen + " WHERE " + c.sclave;
  uint32_t amtp = text_len;
  int piece = OCI_FIRST_PIECE;
  status = OCILobRead(t.svc(), t.err(), t.locator(), &amtp, 1, buf.data(), bufl, &piece);
  slot_log1f(c.p, igene,
             "OCI_lee_grafico(%d). (a). status(%d), piece(%d), amtp(%u), text_len(%u)\n", igene,
             status, piece, amtp, text_len);
  long long remainder = text_len;
  // Both statuses can bring bytes: OCI_NEED_DATA means more pieces follow, OCI_SUCCESS that this
  // was the last. A BLOB of 2500000 bytes comes as 1000000, 1000000 and 500000.
  while (status == OCI_SUCCESS || status == OCI_NEED_DATA) {
    if (amtp > 0 && !c.sink->write(buf.data(), amtp))
      return t.fail(t.refuse("Error al escribir: " + c.sfilename));
    // The commit also keeps the empty BLOB that prepare may have stored. If it fails the answer is
    // -1, although the sink already has all the bytes.
    if (status == OCI_SUCCESS) return t.commit();
    // Kept for the trace alone; the status ends the loop, not this count.
    remainder -= static_cast<long long>(LOB_PIECE);
    amtp = 0;
    status = OCILobRead(t.svc(), t.err(), t.locator(), &amtp, 1, buf.data(), bufl, &piece);
    slot_log1f(c.p, igene,
               "OCI_lee_grafico(%d). (b). status(%d), piece(%d), amtp(%u), text_len(%u), "
               "remainder(%lld)\n",
               igene, status, piece, amtp, text_len, remainder);
  }
  return t.fail(status);
}

}  // namespace ketu
