// Sessions that only their own client can use. A session number is a small integer
// that anyone can guess, so a session opened for an HTTP request belongs to the browser
// that sent it: the browser holds a secret of the module's own in a cookie (one a
// browser, given with its first session and reused for the later ones), the slot keeps
// a copy, and every later call on the slot, or on one of its cursors, must bring the
// same secret. A request without an HTTP client (the command line, an embedding host)
// opens sessions that only such requests may use. KETU_SESSION_BINDING=0 turns it off.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ketu {

class Host;
struct Process;

inline constexpr std::string_view CLIENT_COOKIE = "ketu_client";
inline constexpr std::size_t CLIENT_SECRET_BYTES = 32;                        // 256 bits
inline constexpr std::size_t CLIENT_COOKIE_LENGTH = 2 * CLIENT_SECRET_BYTES;  // lower-case hex

struct ClientSecret {
  std::array<std::uint64_t, CLIENT_SECRET_BYTES / 8> words{};
};

// Compares in a time that does not depend on where the two differ. Inline, as every
// fetched row of a browser's cursor compares once.
inline bool same_secret(const ClientSecret& a, const ClientSecret& b) {
  std::uint64_t diff = 0;
  for (std::size_t i = 0; i < a.words.size(); ++i) diff |= a.words[i] ^ b.words[i];
  // Keep the compiler from turning the loop into one that stops at the first difference.
  asm volatile("" : "+r"(diff));
  return diff == 0;
}

// The module's cookie in a request's Cookie header.
enum class CookieState {
  absent,     // not there
  valid,      // once, with a value of the form the module gives
  malformed,  // once, with any other value: empty, cut, too long, not lower-case hex
  repeated,   // more than once (another site of the domain, or a path, set one too)
};
struct CookieFound {
  CookieState state = CookieState::absent;
  ClientSecret secret;  // when valid
};
CookieFound find_client_cookie(std::string_view cookie_header);

// The cookie's value, and the whole Set-Cookie header line that gives it.
std::string client_cookie_value(const ClientSecret& secret);
std::string client_cookie_header(const ClientSecret& secret, bool https);

// Who may use a slot's session.
enum class SlotOwnerKind : int {
  none = 0,       // the slot is free (or being claimed)
  no_client = 1,  // opened by a request without an HTTP client
  browser = 2,    // opened for the browser that holds the secret
  anyone = 3,     // opened while binding was off
};

// A slot's owner, read by any request that brings the slot's number while its own page
// may be replacing it: the kind is published after the secret and cleared first, so a
// reader sees either no owner or a whole one (a secret being replaced under a reader
// can only make the comparison fail).
class SlotOwner {
 public:
  void set(SlotOwnerKind kind, const ClientSecret& secret);
  void clear();
  SlotOwnerKind kind() const {
    return static_cast<SlotOwnerKind>(kind_.load(std::memory_order_acquire));
  }
  ClientSecret secret() const {
    ClientSecret s;
    for (std::size_t i = 0; i < secret_.size(); ++i)
      s.words[i] = secret_[i].load(std::memory_order_relaxed);
    return s;
  }

 private:
  std::atomic<int> kind_{0};
  std::array<std::atomic<std::uint64_t>, CLIENT_SECRET_BYTES / 8> secret_{};
};

// A new request begins on this thread: its client is looked at again when first needed.
void begin_request_binding();

// The owner of a session that this request opens now. With an HTTP client and no
// cookie of the module yet, a new secret is made and its cookie added to the response.
// False when no session may be opened: the request carries the cookie twice, the
// headers are already out (no cookie can be given), or no secret can be made; a
// warning naming the function says why.
bool owner_for_new_session(Process& p, Host& host, const char* function, SlotOwnerKind& kind,
                           ClientSecret& secret);

enum class SlotAccess {
  allowed,
  refused,   // the slot's session is someone else's: refuse_unbound_call, then fail
  not_open,  // an HTTP request on a free slot: nothing of it is the request's
};
// Whether this request may act on the session of slot igene (0..nglobal); why tells
// the reason of a refusal.
SlotAccess slot_access(Process& p, Host& host, int igene, const char** why);

// The one place where a call refused by the binding is reported: a line on the
// server's error stream and in asigna.txt naming the function and the session, never
// a secret.
void refuse_unbound_call(Process& p, Host& host, const char* function, int igene,
                         const char* why);

}  // namespace ketu
