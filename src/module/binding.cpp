/*
 * Ties a session slot to the browser that opened it, by a random secret the browser carries in a
 * cookie. owner_for_new_session yields the kind of owner and the secret, SlotOwner holds such a
 * pair for a slot, and slot_access compares it with what the current request presents. Both read
 * one per-thread record of the request, filled at its first use, so begin_request_binding has to
 * run before a thread's next request is examined. With session_binding off, no request is looked
 * at and access is allowed.
 */
#include "module/binding.h"

#include <cstring>

#include "module/host.h"
#include "module/process.h"
#include "module/status.h"
#include "platform/random.h"
#include "platform/text.h"

namespace ketu {

namespace {

// Lower case only, as client_cookie_value writes it: an upper-case digit makes the whole cookie
// malformed, so a secret has a single accepted spelling.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The length is checked before any indexing, and out is written only once every pair of digits has
// passed: "3f" gives 3 << 4 | 15 = 63, while a bad digit leaves out untouched.
bool parse_secret(std::string_view text, ClientSecret& out) {
  if (text.size() != CLIENT_COOKIE_LENGTH) return false;
  unsigned char bytes[CLIENT_SECRET_BYTES];
  for (std::size_t i = 0; i < CLIENT_SECRET_BYTES; ++i) {
    const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  std::memcpy(out.words.data(), bytes, sizeof bytes);
  return true;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Names are compared exactly once the blanks around them are trimmed, since browsers put a space
// after each semicolon. A piece without an equals sign is skipped.
CookieFound find_client_cookie(std::string_view header) {
  CookieFound found;
  int seen = 0;
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    // The last pair has no semicolon: npos + 1 wraps to 0, so without this test substr would
    // return the same header again and the loop would not end.
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim_blanks(pair.substr(0, eq)) != CLIENT_COOKIE) continue;
    // Counted by name before the value is parsed, so a malformed cookie beside a valid one is also
    // repeated. The secret already read is wiped, leaving the caller none to use.
    if (++seen > 1) {
      found.state = CookieState::repeated;
      found.secret = {};
      return found;
    }
    found.state = parse_secret(trim_blanks(pair.substr(eq + 1)), found.secret)
                      ? CookieState::valid
                      : CookieState::malformed;
  }
  return found;
}

// The inverse of parse_secret. Both copy the words as raw memory, so the round trip does not
// depend on the machine's byte order.
std::string client_cookie_value(const ClientSecret& secret) {
  static constexpr char digits[] = "0123456789abcdef";
  unsigned char bytes[CLIENT_SECRET_BYTES];
  std::memcpy(bytes, secret.words.data(), sizeof bytes);
  std::string out;
  out.reserve(CLIENT_COOKIE_LENGTH);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string client_cookie_header(const ClientSecret& secret, bool https) {
  // No expiry: the cookie lives as long as the browser's session, like the module's.
  std::string line = "Set-Cookie: ";
  line.append(CLIENT_COOKIE).append("=").append(client_cookie_value(secret));
  line.append("; path=/; HttpOnly; SameSite=Lax");
  // Only over HTTPS: browsers reject a Secure cookie set over plain HTTP, and later requests would
  // then come without the secret.
  if (https) line.append("; Secure");
  return line;
}

void SlotOwner::set(SlotOwnerKind kind, const ClientSecret& secret) {
  for (std::size_t i = 0; i < secret_.size(); ++i)
    secret_[i].store(secret.words[i], std::memory_order_relaxed);
  // Stored last, with release: a thread that loads this kind with acquire also sees the secret
  // words written before it.
  kind_.store(static_cast<int>(kind), std::memory_order_release);
}

void SlotOwner::clear() {
  kind_.store(static_cast<int>(SlotOwnerKind::none), std::memory_order_release);
  for (auto& w : secret_) w.store(0, std::memory_order_relaxed);
}

namespace {

// This thread's request as the binding sees it, looked at once, at the first call that
// needs it; every fetched row reads it. Plain values, constant-initialised, so that no
// access checks for a constructor; left in the default TLS model, as its 40-odd bytes
// would crowd the static TLS block that a module loaded with dlopen shares with others.
struct RequestClient {
  bool known;
  bool http;
  bool https;
  CookieState cookie;
  bool has_secret;  // secret is the browser's: its valid cookie, or the one given now
  ClientSecret secret;
};
thread_local RequestClient request_client_state;

// Returns the thread's own record, not a copy, so that owner_for_new_session can add a newly given
// secret to it.
RequestClient& request_client(Host& host) {
  RequestClient& r = request_client_state;
  if (r.known) return r;
  const Host::HttpClient c = host.http_client();
  r = RequestClient{};
  r.known = true;
  r.http = c.present;
  r.https = c.https;
  if (r.http) {
    const CookieFound f = find_client_cookie(c.cookies);
    r.cookie = f.state;
    r.has_secret = f.state == CookieState::valid;
    r.secret = f.secret;
  }
  return r;
}

const char* missing_cookie(CookieState state) {
  switch (state) {
    case CookieState::absent:
      return "the request carries no ketu_client cookie";
    case CookieState::malformed:
      return "the request's ketu_client cookie is not one the module gives";
    case CookieState::repeated:
      return "the request carries the ketu_client cookie more than once";
    case CookieState::valid:
      break;
  }
  return "the request's ketu_client cookie is another browser's";
}

}  // namespace

// Threads serve one request after another; without this reset the next one would be judged by the
// previous browser's secret.
void begin_request_binding() {
  request_client_state = RequestClient{};
}

// False means refused, with the warning and the trace already written; kind is then browser and
// secret empty, so neither may be used to open a slot.
bool owner_for_new_session(Process& p, Host& host, const char* function, SlotOwnerKind& kind,
                           ClientSecret& secret) {
  secret = {};
  if (!p.settings.session_binding) {
    kind = SlotOwnerKind::anyone;
    return true;
  }
  RequestClient& r = request_client(host);
  if (!r.http) {
    kind = SlotOwnerKind::no_client;
    return true;
  }
  kind = SlotOwnerKind::browser;
  // Also true when this request has already been given a cookie: a second session opened in it
  // shares that secret instead of sending another cookie.
  if (r.has_secret) {
    secret = r.secret;
    return true;
  }
  auto refuse = [&](const std::string& why) {
    host.warn(strprintf("%s: no session opened: %s", function, why.c_str()));
    p.trace.asigna_always(strprintf("%s. Sin sesion: %s\n", function, why.c_str()));
    return false;
  };
  // Of two cookies of one name neither can be told to be the module's own.
  if (r.cookie == CookieState::repeated)
    return refuse(
        "the request carries the ketu_client cookie more than once (one was set by another "
        "site of the domain or for another path); the browser must drop the other one");
  std::string where;
  if (host.headers_sent(where))
    return refuse("output started at " + (where.empty() ? std::string("an unknown place") : where) +
                  ", so the browser cannot be given the ketu_client cookie; open the session "
                  "before any output");
  // Reached with an absent or a malformed cookie; either way the browser gets a new secret.
  ClientSecret fresh;
  if (!random_bytes(fresh.words.data(), sizeof fresh.words))
    return refuse("no random bytes for the ketu_client cookie");
  if (!host.add_header(client_cookie_header(fresh, r.https)))
    return refuse("the ketu_client cookie could not be added to the response");
  // Remembered only after the header was accepted. From here slot_access lets this same request
  // use its new session, although the cookie it sent does not hold the secret.
  r.secret = fresh;
  r.has_secret = true;
  secret = fresh;
  return true;
}

// why is set only when the answer is refused; allowed and not_open leave it as it was.
SlotAccess slot_access(Process& p, Host& host, int igene, const char** why) {
  if (!p.settings.session_binding) return SlotAccess::allowed;
  const SlotOwner& owner = p.general[igene].owner;
  const SlotOwnerKind kind = owner.kind();
  const RequestClient& r = request_client(host);
  if (!r.http) {
    // Without an HTTP client even a slot with no owner is allowed here, where an HTTP request
    // would get not_open.
    if (kind != SlotOwnerKind::browser) return SlotAccess::allowed;
    *why = "the session belongs to a browser and this request has no HTTP client";
    return SlotAccess::refused;
  }
  switch (kind) {
    case SlotOwnerKind::none:
      return SlotAccess::not_open;
    case SlotOwnerKind::no_client:
      *why = "the session was opened by a request without an HTTP client";
      return SlotAccess::refused;
    // The owner given while session_binding was off: such a session stays usable by every client
    // after the setting is turned on.
    case SlotOwnerKind::anyone:
      return SlotAccess::allowed;
    case SlotOwnerKind::browser:
      break;
  }
  if (r.has_secret && same_secret(r.secret, owner.secret())) return SlotAccess::allowed;
  *why = missing_cookie(r.has_secret ? CookieState::valid : r.cookie);
  return SlotAccess::refused;
}

void refuse_unbound_call(Process& p, Host& host, const char* function, int igene,
                         const char* why) {
  const std::string line = strprintf("%s refused on session %lld (slot %d): %s", function,
                                     session_number(p, igene), igene, why);
  host.server_log(line);
  p.trace.asigna_always(line + "\n");
  status_call_refused_by_binding();
}

}  // namespace ketu
