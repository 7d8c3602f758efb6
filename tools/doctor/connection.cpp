// The trial logins: the ones start-up makes, as routing names them.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/odbc/layer.h"
#include "db/oracle/oci/logon_settings.h"
#include "db/oracle/oci/oci7.h"
#include "db/routing.h"
#include "db/sqlserver/sqlserver.h"
#include "platform/environment.h"

#include "doctor/doctor.h"

namespace doctor {

// The logon of Abrir_bd tried and dropped again.
void check_oracle_connection(Report& r, bool connect) {
  const ketu::OracleLogon l = ketu::oracle_logon_settings();
  if (!connect) {
    r.say(L::note, "trial logon skipped (--no-connect)");
    return;
  }
  // olog fills this record, and oerhms, the two olog_ questions and ologof all read it afterwards,
  // so it has to outlive the whole trial.
  ketu::Lda lda;
  const int rc = ketu::olog(&lda, l.user.c_str(), l.password.c_str(), l.tns.c_str());
  const std::string who = shown_text(ketu::oracle_connect_string(l, false));
  if (rc != 0) {
    char reason[1024];
    ketu::oerhms(&lda, reason, sizeof reason);
    // The reason is masked before it is joined to the finding, since a driver's text can quote the
    // connection string. Line breaks then become spaces because say prints one finding per line.
    std::string why = ketu::mask_connection_string(reason);
    for (char& c : why)
      if (c == '\n' || c == '\r') c = ' ';
    r.say(L::error, strprintf("the logon with %s failed (rc %d): %s; every worker ends at start-up",
                              who.c_str(), rc, why.c_str()));
  } else {
    r.say(L::ok, "logged on with " + who + ", and logged off again");
    r.say(L::ok,
          ketu::olog_is_oracle(&lda)
              ? std::string("the database is Oracle's: cursors send its alter session statements")
              : std::string("the database is not Oracle's: cursors send none of Oracle's alter "
                            "session statements (WWW_ORA_NLS only)"));
    r.say(L::ok, ketu::olog_serialized(&lda)
                     ? "calls on the logon run one at a time (its driver, or KETU_ODBC_SERIALIZE)"
                     : "fetches on the logon run at once from several threads (psqlODBC, or "
                       "KETU_ODBC_SERIALIZE 0)");
  }
  // Both outcomes come through here: a refused logon is handed to ologof just as a successful one
  // is.
  ketu::ologof(&lda);
}

// A TCP connection to the listener's port, closed at once: no frame is exchanged.
void check_link_connection(Report& r, bool connect) {
  const std::string servas = ketu::env_get("WWW_SERVAS");
  // The port stays a long long until its range is checked. Cut to 16 bits first, 70000 would turn
  // into 4464 and pass as a valid port.
  const long long port = ketu::leading_number(ketu::env_get("WWW_SERVPORT"));
  // Tested ahead of the connect flag, so unusable link settings are reported even under
  // --no-connect.
  if (servas.empty() || port < 1 || port > 65535) {
    r.say(L::note, "no connection test of the AS/400 link: WWW_SERVAS or WWW_SERVPORT unusable");
    return;
  }
  const std::string where = strprintf("%s:%lld", servas.c_str(), port);
  if (!connect) {
    r.say(L::note, "connection test of the AS/400 link skipped (--no-connect)");
    return;
  }
  // getaddrinfo requires the hint fields that are not set to be zero, which the empty braces
  // ensure.
  addrinfo hints{};
  hints.ai_family = AF_INET;  // the link speaks IPv4, as the module resolves it
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // getaddrinfo returns its own codes, not errno values, hence gai_strerror for the text. A failed
  // call leaves no list to free, so the early return skips freeaddrinfo.
  if (int rc = getaddrinfo(servas.c_str(), std::to_string(port).c_str(), &hints, &found);
      rc != 0 || !found) {
    r.say(L::error, "the AS/400 listener " + shown_text(servas) + " is not found (" +
                        gai_strerror(rc) + "): no session can open its link");
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Carries the outcome of every step below, 0 meaning connected. errno is copied at once because
  // close and freeaddrinfo may change it before the report is written.
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    // Non-blocking mode makes connect return immediately, so the wait is bounded by the poll below
    // and not by the system's much longer connect timeout. The flags already set are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      error = errno;
      // EINPROGRESS only means that the attempt has started. Any other errno is already the final
      // answer, and a connect that returns 0 leaves error at 0.
      if (error == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        socklen_t length = sizeof error;
        // The socket turns writable when the attempt ends, whether it worked or not, so waking up
        // proves nothing: SO_ERROR then replaces EINPROGRESS with 0 or the real cause, such as
        // ECONNREFUSED. No event within 5000 ms counts as ETIMEDOUT.
        if (::poll(&pfd, 1, 5000) <= 0)
          error = ETIMEDOUT;
        else
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      }
    }
    ::close(fd);
  }
  // Freed only after connect, because ai_addr points into this list.
  freeaddrinfo(found);
  if (error != 0)
    r.say(L::error, "the AS/400 listener at " + where + " cannot be reached (" +
                        std::strerror(error) + "): statements over the link fail until it answers");
  else
    r.say(L::ok, "the AS/400 listener at " + where +
                     " accepts connections (connected and closed; no frame exchanged)");
}

// ---- connection --------------------------------------------------------------------

// The start-up login tried: the same login record, then "use <database>".
void check_sqlserver_connection(Report& r, bool connect) {
  const ketu::SqlServerLogin l = ketu::sqlserver_login_settings();
  // Registered before the first finding, so that say can replace the password in whatever text
  // follows, FreeTDS's message included. keep_secret ignores values shorter than four characters.
  r.keep_secret(l.password);
  if (l.nombrebd.empty()) {
    r.say(L::note, "no trial connection: without WWW_NOMBREBD start-up ends before it connects");
    return;
  }
  const std::string who = shown_text(l.user) + " on " + shown_text(l.servidor);
  if (!connect) {
    r.say(L::note, "trial connection skipped (--no-connect)");
    return;
  }
  ketu::SqlServerTrial t = ketu::try_sqlserver_connection(l);
  for (char& c : t.message)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string says = t.message.empty() ? std::string() : "; FreeTDS says: " + t.message;
  // There are three outcomes: no login, a login whose "use" failed, and both done. The second is
  // an error too, although start-up carries on after it.
  if (!t.connected)
    r.say(L::error, "the login as " + who + " failed" +
                        (t.message.empty() ? ", with no message from FreeTDS" : ": " + t.message) +
                        "; every worker ends at start-up");
  else if (!t.database)
    r.say(L::error, "logged in as " + who + ", but \"use " + l.nombrebd + "\" failed" + says +
                        ": start-up goes on, and every cursor's statements run in the login's "
                        "default database");
  else
    r.say(L::ok,
          "connected as " + who + ", \"use " + l.nombrebd + "\" answered, and disconnected again");
}

void check_connection(Report& r, const ketu::Process& p, bool connect) {
  r.section("Connection");
  const ketu::Settings& s = p.settings;
  // The logins start-up makes, as routing names them: the link first (it only shows
  // that the listener answers), then the one connection start-up ends the process without.
  if (ketu::link_in_use(s)) check_link_connection(r, connect);
  // The product tried comes from startup_product, not straight from s.tipobd; each branch below
  // returns, so at most one product's login is tried per run.
  const ketu::Product product = ketu::startup_product(p);
  if (product == ketu::Product::sqlserver) {
    check_sqlserver_connection(r, connect);
    return;
  }
  if (product == ketu::Product::oracle) {
    check_oracle_connection(r, connect);
    return;
  }
  // What is left here has no trial of its own: DB400 returns without a finding, any other code
  // gets a note.
  if (product != ketu::Product::odbc) {
    if (s.tipobd == ketu::DB400) return;
    r.say(L::note,
          strprintf("no connection test: %s has no layer in this build", product_name(s.tipobd)));
    return;
  }
  // Decides which string is tried, and also how a failure is worded: at a worker's first cursor in
  // this mode, at start-up otherwise.
  const bool per_cursor = s.tipodbc == 2;
  const std::string dsne = ketu::env_get("WWW_DSNE");
  std::string dsn;
  if (per_cursor) {
    dsn = ketu::per_cursor_dsn();
    // main has registered the secrets of WWW_DSN and WWW_DSNE as they stand in the environment;
    // the string built here can differ from both, so its own are added before anything prints it.
    keep_connection_secrets(r, dsn);
    if (!dsne.empty()) {
      // The search is exact: "pwd=x;" in lower case, or "PWD=X" at the end without its semicolon,
      // counts as no placeholder.
      if (dsne.find("PWD=X;") == std::string::npos)
        r.say(L::note, "WWW_DSNE has no \"PWD=X;\" placeholder: it is used unchanged");
      else if (ketu::env_get("WWW_PASSWDE").empty())
        r.say(L::warning, "WWW_PASSWDE is empty: the placeholder becomes \"PWD=;\"");
    }
  } else {
    dsn = ketu::env_get("WWW_DSN");
    if (!dsne.empty())
      r.say(L::note, "WWW_DSNE is only read in the per-cursor mode (WWW_TIPO_ODBC 2)");
  }
  // Names the variable to blame in the findings below: in per-cursor mode with WWW_DSNE empty,
  // that is WWW_DSN.
  const char* which = per_cursor && !dsne.empty() ? "WWW_DSNE" : "WWW_DSN";
  if (dsn.empty()) {
    r.say(L::error, std::string(which) + " is empty: " +
                        (per_cursor ? "the first cursor of every worker fails to connect"
                                    : "the start-up connection fails and every worker ends"));
    return;
  }
  // Only this masked copy is printed; the trial gets the unmasked dsn.
  const std::string shown = ketu::mask_connection_string(dsn);
  r.say(L::ok, std::string("connection string (") + which + "): " + shown_text(shown));
  if (!connect) {
    r.say(L::note, "trial connection skipped (--no-connect)");
    return;
  }
  ketu::OdbcTrial t = ketu::try_odbc_connection(dsn, per_cursor);
  for (char& c : t.message)
    if (c == '\n' || c == '\r') c = ' ';
  // Starts with a space so that both findings can append it directly, for example " [08001] text
  // (native 17)". A successful connection may carry a message too, and it is then shown with the
  // ok.
  const std::string driver =
      t.message.empty() ? std::string()
                        : strprintf(" [%s] %s (native %ld)", t.state.c_str(),
                                    ketu::mask_connection_string(t.message).c_str(), t.native);
  if (t.ok) {
    r.say(L::ok, "connected, and disconnected again" +
                     (driver.empty() ? std::string() : "; the driver says" + driver));
  } else {
    r.say(L::error, std::string("the connection failed") +
                        (driver.empty() ? ", with no message from the driver" : ":" + driver) +
                        (per_cursor ? "; a worker ends at its first cursor"
                                    : "; every worker ends at start-up"));
  }
}

}  // namespace doctor
