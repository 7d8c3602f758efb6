// Documents as BLOBs: the product-neutral part has checked the names, built the row
// condition and opened the file; the transfers move the bytes over the version 8
// session. A read for the page goes first into a file of its own under tmp/: the
// transfer holds the session, and the page (which may run page code or end the
// request) is written only once the session is free again.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "db/cursor_table.h"
#include "db/oracle/lob_transfer.h"
#include "db/oracle/oracle.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {
namespace {

LobCall lob_call(DocumentCall& c) {
  return LobCall{.p = c.p,
                 .igene = c.igene,
                 .stabla = c.table,
                 .simagen = c.column,
                 .sidenti = c.key,
                 .sfilename = c.file,
                 .srowid = c.key_columns,
                 .sclave = c.condition};
}

// A failed transfer leaves its reason on the document cursor, for the page.
DocResult finished(DocumentCall& c, const LobCall& l, int rc) {
  if (rc == 0) return DocResult::done;
  WorkArea* a = c.p.cursor[c.icursor].area;
  a->error = l.error != 0 ? l.error : -1;
  std::snprintf(a->serror, sizeof a->serror, "%s", l.serror.c_str());
  std::snprintf(a->ssql, sizeof a->ssql, "%s", l.statement.c_str());
  return DocResult::failed;
}

// An unnamed file under tmp/ that holds a document between the transfer and the page.
class HeldDocument final : public DocumentSink {
 public:
  explicit HeldDocument(const std::string& dir) {
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      std::string name = dir + "/ketu_lob_XXXXXX";
      fd_ = mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.c_str());
    }
  }
  HeldDocument(const HeldDocument&) = delete;
  HeldDocument& operator=(const HeldDocument&) = delete;
  ~HeldDocument() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool write(const char* data, size_t size) override {
    if (!write_whole(fd_, std::string_view(data, size))) return false;
    size_ += static_cast<off_t>(size);
    return true;
  }
  // Hands what it holds on to the sink, in pieces.
  bool pass_to(DocumentSink& sink) const {
    std::vector<char> buf(64 * 1024);
    for (off_t at = 0; at < size_;) {
      const size_t n = static_cast<size_t>(std::min<off_t>(size_ - at, buf.size()));
      if (!read_whole_at(fd_, buf.data(), n, at) || !sink.write(buf.data(), n)) return false;
      at += static_cast<off_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  off_t size_ = 0;
};

// The transfer runs on a connection of its own: what the logon's transaction holds (a
// page's SELECT leaves one open, and SQLite's read lock with it) would keep the transfer
// from writing its row or committing. The logon's statements all end in a commit of
// their own, so only reads are left to end here.
void end_logon_transaction(Process& p) {
  OracleSession& os = oracle_session(p);
  std::lock_guard statement(os.statement_lock);
  ocom(&os.lda);
}

}  // namespace

DocResult check_document_oracle(DocumentCall& c) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  Cda* cda = cursor_cda(a);
  const std::string probe = "SELECT " + c.column + " FROM " + c.table + " WHERE 1 = 0";
  std::snprintf(a->ssql, sizeof a->ssql, "%s", probe.c_str());
  a->error = 0;
  a->serror[0] = '\0';
  std::lock_guard statement(oracle_session(c.p).statement_lock);
  int16_t dbtype = 0;
  int rc = oparse(cda, a->ssql);
  if (rc == 0) rc = oexec(cda);
  if (rc == 0)
    rc = odescr(cda, 1, nullptr, &dbtype, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The probe's snapshot is not kept open on the logon: the transfer's own session
  // writes next.
  oparse(cda, "commit work");
  oexec(cda);
  if (rc != 0) {
    // No verdict: the transfer runs on a session of its own, which reports a missing
    // table or column itself and logs on again after a lost connection; the logon
    // that failed here must not keep it from doing so.
    slot_log1f(c.p, c.igene, "%s. tipo de %s no comprobado (rc=%d)\n", c.function, c.column.c_str(),
               cda->rc);
    a->error = 0;
    a->serror[0] = '\0';
    return DocResult::done;
  }
  if (dbtype == oci::BLOB_TYPE || dbtype == oci::CLOB_TYPE) return DocResult::done;
  a->error = -1;
  std::snprintf(a->serror, sizeof a->serror,
                "La columna %s de %s no guarda documentos: no es BLOB ni CLOB (tipo %d)",
                c.column.c_str(), c.table.c_str(), dbtype);
  sql_log_entry(c.p, c.igene, bracketed_sql_line(a->ssql) + a->serror + "\n");
  return DocResult::failed;
}

DocResult store_document_oracle(DocumentCall& c) {
  end_logon_transaction(c.p);
  LobCall l = lob_call(c);
  l.fd = c.fd;
  l.filelen = c.file_size;
  const int rc = OCI_graba_grafico(l);
  return finished(c, l, rc);
}

DocResult read_document_oracle(DocumentCall& c) {
  end_logon_transaction(c.p);
  LobCall l = lob_call(c);
  if (!c.to_page) {
    l.sink = c.sink;
    const int rc = OCI_lee_grafico(l);
    return finished(c, l, rc);
  }
  HeldDocument held(c.p.trace.tmp_dir());
  if (!held.ok()) {
    l.error = -1;
    l.serror = "Imposible crear un fichero temporal en " + c.p.trace.tmp_dir();
    return finished(c, l, -1);
  }
  l.sink = &held;
  const int rc = OCI_lee_grafico(l);
  if (rc == 0) held.pass_to(*c.sink);
  return finished(c, l, rc);
}

}  // namespace ketu
