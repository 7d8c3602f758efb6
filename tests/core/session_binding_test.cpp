// Sessions bound to the browser that opened them: the module's cookie as a request
// brings it, one cookie a browser, calls of other clients refused whole (nothing read,
// nothing changed, a line naming the session), and stale numbers after a slot changed
// hands. Each "request" here is begin_request() followed by the calls of one client.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "module/binding.h"
#include "module/slots.h"
#include "platform/clock.h"
#include "query/statements.h"
#include "recording_host.h"
#include "session/variables.h"

namespace ketu {
namespace {

using testing::prepare_process;
using testing::RecordingHost;
using testing::ScratchRoot;

const std::string A_SECRET(64, 'a');

TEST(ClientCookie, OnlyOneWholeValueOfTheModulesFormCounts) {
  const std::string good = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string header;
    CookieState state;
  };
  const std::vector<Case> cases = {
      {"no header", "", CookieState::absent},
      {"other cookies only", "PHPSESSID=abc; theme=dark", CookieState::absent},
      {"names that only contain ours", "xketu_client=" + good + "; ketu_client2=" + good,
       CookieState::absent},
      {"a name without a value", "ketu_client", CookieState::absent},
      {"among others, blanks around", "a=1;  ketu_client = " + good + " ;b=2", CookieState::valid},
      {"alone", "ketu_client=" + good, CookieState::valid},
      {"empty", "ketu_client=", CookieState::malformed},
      {"cut by one digit", "ketu_client=" + good.substr(1), CookieState::malformed},
      {"one digit too many", "ketu_client=" + good + "0", CookieState::malformed},
      {"over-long", "ketu_client=" + std::string(5000, 'a'), CookieState::malformed},
      {"upper-case digits", "ketu_client=" + std::string(64, 'A'), CookieState::malformed},
      {"not hexadecimal", "ketu_client=" + std::string(63, 'a') + "g", CookieState::malformed},
      {"quoted", "ketu_client=\"" + good.substr(2) + "\"", CookieState::malformed},
      {"non-ASCII", "ketu_client=" + good.substr(2) + "\xc3\xa9", CookieState::malformed},
      {"a NUL inside", std::string("ketu_client=") + std::string(31, 'a') + '\0' +
                           std::string(32, 'a'),
       CookieState::malformed},
      {"twice, same value", "ketu_client=" + good + "; ketu_client=" + good,
       CookieState::repeated},
      {"twice, another value first", "ketu_client=" + A_SECRET + "; ketu_client=" + good,
       CookieState::repeated},
      {"twice, one malformed", "ketu_client=x; ketu_client=" + good, CookieState::repeated},
  };
  for (const Case& c : cases) {
    const CookieFound f = find_client_cookie(c.header);
    EXPECT_EQ(f.state, c.state) << c.what;
    if (c.state == CookieState::valid) {
      EXPECT_EQ(client_cookie_value(f.secret), good) << c.what;
    }
  }
}

TEST(ClientCookie, SecretsCompareWhole) {
  ClientSecret a, b;
  EXPECT_TRUE(same_secret(a, b));
  for (size_t w = 0; w < a.words.size(); ++w) {
    b = a;
    b.words[w] ^= 1ULL << 63;
    EXPECT_FALSE(same_secret(a, b)) << "word " << w;
  }
}

// A browser: its requests bring the cookie its earlier responses gave it.
class Browser : public RecordingHost {
 public:
  bool http = true;
  bool https = false;
  bool output_started = false;
  std::string cookies;               // the Cookie header of the current request
  std::vector<std::string> headers;  // headers added to the current response
  std::vector<std::string> server_lines;

  HttpClient http_client() override { return {http, https, cookies}; }
  bool headers_sent(std::string& where) override {
    if (output_started) where = "/site/page.php:7";
    return output_started;
  }
  bool add_header(std::string_view line) override {
    headers.emplace_back(line);
    return true;
  }
  void server_log(std::string_view text) override { server_lines.emplace_back(text); }

  // The browser's next request: it keeps what Set-Cookie gave it, as a cookie jar does.
  Browser& request() {
    begin_request();
    for (const std::string& h : headers) {
      const std::string prefix = "Set-Cookie: ketu_client=";
      if (h.rfind(prefix, 0) == 0) cookies = h.substr(12, h.find(';') - 12);
    }
    headers.clear();
    page.clear();
    warnings.clear();
    return *this;
  }
};

struct CommandLine : RecordingHost {
  std::vector<std::string> server_lines;
  void server_log(std::string_view text) override { server_lines.emplace_back(text); }
  CommandLine& request() {
    begin_request();
    page.clear();
    return *this;
  }
};

class SessionBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare_process(p, root.str(), 4, 10);
    begin_request();
  }
  void TearDown() override { begin_request(); }
  ScratchRoot root;
  Process p;
};

TEST_F(SessionBinding, OneCookieABrowserGivenWithItsFirstSessionAndReusedAfter) {
  Browser b;
  const std::string s1 = daxdb_sesion(p, b.request());
  ASSERT_EQ(s1, "1");
  ASSERT_EQ(b.headers.size(), 1u);
  const std::string h = b.headers[0];
  EXPECT_EQ(h.substr(0, 24), "Set-Cookie: ketu_client=");
  EXPECT_EQ(h.substr(24 + 64), "; path=/; HttpOnly; SameSite=Lax");
  // A second session of the same request, and of later requests, keeps that cookie.
  EXPECT_EQ(daxdb_sesion(p, b), "2");
  EXPECT_EQ(b.headers.size(), 1u);
  b.request();
  EXPECT_EQ(daxdb_sesion(p, b), "3");
  EXPECT_TRUE(b.headers.empty());
  for (const char* s : {"1", "2", "3"}) EXPECT_TRUE(daxdb_revisa(p, b, s)) << s;

  // Another browser gets a cookie of its own; over HTTPS it is Secure.
  Browser other;
  other.https = true;
  EXPECT_EQ(daxdb_sesion(p, other.request()), "4");
  ASSERT_EQ(other.headers.size(), 1u);
  EXPECT_NE(other.headers[0].substr(24, 64), h.substr(24, 64));
  EXPECT_TRUE(other.headers[0].ends_with("; SameSite=Lax; Secure"));
}

TEST_F(SessionBinding, EveryCallOnAnotherClientsSessionIsRefusedAndChangesNothing) {
  Browser a, b;
  CommandLine cli;
  const std::string sa = daxdb_sesion(p, a.request());
  ASSERT_TRUE(daxdb_informa(p, a, sa, "dato", "de-a"));
  const std::string ca = *daxdb_exec(p, a, sa, "0", "select 1");
  const std::string sb = daxdb_sesion(p, b.request());
  const std::string sc = daxdb_sesion(p, cli.request());
  ASSERT_EQ(sa + sb + sc, "123");
  ASSERT_EQ(ca, "1");

  // Each call, by the owner and by each stranger: the owner's passes, the others' fail
  // with the function's own failure.
  struct Call {
    const char* name;
    std::function<std::string(Host&, const std::string&)> run;
    std::string refused;
  };
  auto text = [](const MaybeText& t) { return t ? "[" + *t + "]" : std::string("FALSE"); };
  const std::vector<Call> calls = {
      {"daxdb_revisa", [&](Host& h, const std::string& s) {
         return std::string(daxdb_revisa(p, h, s) ? "ok" : "FALSE"); }, "FALSE"},
      {"daxdb_valor", [&](Host& h, const std::string& s) { return text(daxdb_valor(p, h, s, "X")); },
       "FALSE"},
      {"daxdb_usuario", [&](Host& h, const std::string& s) { return text(daxdb_usuario(p, h, s)); },
       "FALSE"},
      {"daxdb_exec", [&](Host& h, const std::string& s) {
         return text(daxdb_exec(p, h, s, "0", "select 2")); }, "FALSE"},
  };
  struct Who {
    const char* name;
    Host* host;
    std::function<void()> request;
    std::string own;
  };
  const std::vector<Who> clients = {{"browser a", &a, [&] { a.request(); }, sa},
                                    {"browser b", &b, [&] { b.request(); }, sb},
                                    {"command line", &cli, [&] { cli.request(); }, sc}};
  for (const Who& owner : clients)
    for (const Who& caller : clients)
      for (const Call& c : calls) {
        caller.request();
        const std::string got = c.run(*caller.host, owner.own);
        if (&owner == &caller)
          EXPECT_NE(got, c.refused) << c.name << " of " << caller.name << " on its own session";
        else
          EXPECT_EQ(got, c.refused) << c.name << " of " << caller.name << " on " << owner.name;
      }

  // A's cursor: read by A, "12" for the others, which consume nothing and end nothing.
  a.request();
  EXPECT_EQ(daxdb_fetch(p, a, ca, true).code, "10");  // no product layer: no row, but A's
  for (const std::function<Host&()>& stranger : std::vector<std::function<Host&()>>{
           [&]() -> Host& { return b.request(); }, [&]() -> Host& { return cli.request(); }}) {
    Host* h = &stranger();
    EXPECT_EQ(daxdb_fetch(p, *h, ca, true).code, "12");
    EXPECT_EQ(daxdb_diccio(p, *h, ca, true).code, "12");
    EXPECT_FALSE(daxdb_end(p, *h, sa));
    EXPECT_FALSE(daxdb_informa(p, *h, sa, "dato", "de-otro"));
  }
  EXPECT_EQ(p.general[1].used.load(), 1);
  EXPECT_EQ(p.cursor[1].igene.load(), 1);
  EXPECT_EQ(p.general[1].post->lookup("DATO"), "de-a");

  // The page of a stranger reads what it would read of a free slot; the operator reads
  // who was refused, never a cookie.
  b.request();
  EXPECT_FALSE(daxdb_revisa(p, b, sa));
  EXPECT_EQ(b.page, "daxdb_revisa - conexion (1) no esta usada.<br>");
  ASSERT_FALSE(b.server_lines.empty());
  EXPECT_EQ(b.server_lines.back(),
            "daxdb_revisa refused on session 1 (slot 1): the request's ketu_client cookie is "
            "another browser's");
  EXPECT_EQ(cli.server_lines.back(),
            "daxdb_informa refused on session 1 (slot 1): the session belongs to a browser and this "
            "request has no HTTP client");
  const std::string asigna = root.read_tmp("asigna.txt");
  EXPECT_NE(asigna.find("daxdb_fetch refused on session 1 (slot 1)"), std::string::npos);
  EXPECT_NE(asigna.find("daxdb_valor refused on session 3 (slot 3): the session was opened by a "
                        "request without an HTTP client"),
            std::string::npos);
  const std::string cookie_a = a.cookies.substr(12), cookie_b = b.cookies.substr(12);
  EXPECT_EQ(asigna.find(cookie_a), std::string::npos);
  EXPECT_EQ(asigna.find(cookie_b), std::string::npos);
}

TEST_F(SessionBinding, BadCookiesAreRefusedAndAFreshOneIsGivenInTheirPlace) {
  Browser a;
  const std::string sa = daxdb_sesion(p, a.request());
  const std::string good = a.request().cookies;
  ASSERT_EQ(good.size(), 12u + 64u);
  const std::string value = good.substr(12);
  std::string forged = value;
  forged[63] = forged[63] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string cookies;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"none", "", "the request carries no ketu_client cookie"},
      {"forged (one digit off)", "ketu_client=" + forged,
       "the request's ketu_client cookie is another browser's"},
      {"truncated", good.substr(0, good.size() - 1),
       "the request's ketu_client cookie is not one the module gives"},
      {"empty", "ketu_client=", "the request's ketu_client cookie is not one the module gives"},
      {"over-long", good + "00", "the request's ketu_client cookie is not one the module gives"},
      {"non-ASCII", "ketu_client=" + value.substr(0, 62) + "\xc3\xa9",
       "the request's ketu_client cookie is not one the module gives"},
      {"the right one and a second of the name", good + "; ketu_client=" + forged,
       "the request carries the ketu_client cookie more than once"},
      {"the right one twice", good + "; " + good,
       "the request carries the ketu_client cookie more than once"},
  };
  for (const Case& c : cases) {
    Browser x;
    x.cookies = c.cookies;
    x.request();
    EXPECT_FALSE(daxdb_revisa(p, x, sa)) << c.what;
    ASSERT_FALSE(x.server_lines.empty()) << c.what;
    EXPECT_EQ(x.server_lines.back(), std::string("daxdb_revisa refused on session 1 (slot 1): ") + c.why)
        << c.what;
    // A session of its own: a cookie not of the module's form is replaced; a second
    // cookie of the name refuses the session, as neither can be told to be the module's.
    const std::string own = daxdb_sesion(p, x);
    if (c.cookies.find("; ketu_client") != std::string::npos ||
        c.cookies.find("; " + good) != std::string::npos) {
      EXPECT_EQ(own, "-1") << c.what;
      ASSERT_EQ(x.warnings.size(), 1u) << c.what;
      EXPECT_TRUE(x.warnings[0].starts_with("daxdb_sesion: no session opened: the request carries "
                                            "the ketu_client cookie more than once"))
          << c.what;
      continue;
    }
    ASSERT_NE(own, "-1") << c.what;
    const bool kept = c.cookies.find(forged) != std::string::npos;
    EXPECT_EQ(x.headers.size(), kept ? 0u : 1u) << c.what;  // a forged value is the browser's own
    EXPECT_TRUE(daxdb_revisa(p, x.request(), own)) << c.what;
    EXPECT_FALSE(daxdb_revisa(p, x, sa)) << c.what;
    EXPECT_TRUE(daxdb_end(p, x, own));
  }
  EXPECT_TRUE(daxdb_revisa(p, a.request(), sa));
}

TEST_F(SessionBinding, ASessionOpenedAfterTheOutputStartedNeedsTheCookieAlready) {
  Browser fresh;
  fresh.output_started = true;
  EXPECT_EQ(daxdb_sesion(p, fresh.request()), "-1");
  ASSERT_EQ(fresh.warnings.size(), 1u);
  EXPECT_EQ(fresh.warnings[0],
            "daxdb_sesion: no session opened: output started at /site/page.php:7, so the browser "
            "cannot be given the ketu_client cookie; open the session before any output");
  EXPECT_TRUE(fresh.headers.empty());
  EXPECT_EQ(p.general[1].used.load(), 0);  // no slot was claimed for it
  EXPECT_NE(root.read_tmp("asigna.txt").find("daxdb_sesion. Sin sesion: output started at "
                                             "/site/page.php:7"),
            std::string::npos);

  // A browser that holds its cookie already needs none: its session opens anywhere.
  Browser known;
  ASSERT_EQ(daxdb_sesion(p, known.request()), "1");
  known.request().output_started = true;
  EXPECT_EQ(daxdb_sesion(p, known), "2");
  EXPECT_TRUE(known.warnings.empty());
}

TEST_F(SessionBinding, AStaleNumberNeverReachesTheSlotsNextClient) {
  // A's session and cursor end (or the process restarted: the table starts empty and
  // hands out the same numbers); B now holds slot 1 and its cursor 1.
  Browser a, b;
  const std::string sa = daxdb_sesion(p, a.request());
  ASSERT_EQ(*daxdb_exec(p, a, sa, "0", "select 1"), "1");
  ASSERT_TRUE(daxdb_end(p, a, sa));
  p.igeneral = 0;
  ASSERT_EQ(daxdb_sesion(p, b.request()), sa);
  ASSERT_TRUE(daxdb_informa(p, b, sa, "dato", "de-b"));
  ASSERT_EQ(*daxdb_exec(p, b, sa, "0", "select 1"), "1");
  a.request();
  EXPECT_FALSE(daxdb_valor(p, a, sa, "DATO"));
  EXPECT_FALSE(daxdb_informa(p, a, sa, "dato", "de-a"));
  EXPECT_EQ(daxdb_fetch(p, a, "1", true).code, "12");
  EXPECT_FALSE(daxdb_end(p, a, sa));
  EXPECT_EQ(p.general[1].post->lookup("DATO"), "de-b");
  EXPECT_EQ(daxdb_fetch(p, b.request(), "1", true).code, "10");

  // The number of a released slot: for a browser nothing is there, and nothing is
  // claimed in its name.
  ASSERT_TRUE(daxdb_end(p, b, sa));
  EXPECT_FALSE(daxdb_exec(p, a.request(), sa, "0", "select 1"));
  EXPECT_EQ(a.page, "daxdb_exec - conexion (1) no esta usada.<br>");
  EXPECT_EQ(p.cursor[1].usado.load(), 0);
}

TEST_F(SessionBinding, ASlotTakenBackIsTheNewClientsAlone) {
  p.settings.nglobal = 1;
  p.settings.slot_idle_seconds = 1;
  Browser a, b;
  const std::string sa = daxdb_sesion(p, a.request());
  ASSERT_TRUE(daxdb_informa(p, a, sa, "dato", "de-a"));
  advance_monotonic_for_tests(5000);
  ASSERT_EQ(daxdb_sesion(p, b.request()), sa);  // taken back from A
  ASSERT_TRUE(daxdb_informa(p, b, sa, "dato", "de-b"));
  a.request();
  EXPECT_FALSE(daxdb_valor(p, a, sa, "DATO"));
  EXPECT_FALSE(daxdb_end(p, a, sa));
  EXPECT_EQ(p.general[1].post->lookup("DATO"), "de-b");
  // The refused calls do not keep the slot alive for its owner.
  const long long last = p.general[1].last_call.load();
  advance_monotonic_for_tests(10);
  EXPECT_FALSE(daxdb_revisa(p, a.request(), sa));
  EXPECT_EQ(p.general[1].last_call.load(), last);
}

TEST_F(SessionBinding, TurnedOffAnyRequestUsesAnySession) {
  p.settings.session_binding = false;
  Browser a, b;
  CommandLine cli;
  const std::string sa = daxdb_sesion(p, a.request());
  EXPECT_TRUE(a.headers.empty());  // no cookie is given
  EXPECT_TRUE(daxdb_informa(p, b.request(), sa, "dato", "de-b"));
  EXPECT_TRUE(daxdb_revisa(p, cli.request(), sa));
  EXPECT_TRUE(daxdb_end(p, cli, sa));
  EXPECT_TRUE(b.server_lines.empty());
}

TEST_F(SessionBinding, TheCommandLineIsUnchanged) {
  CommandLine cli;
  const std::string s = daxdb_sesion(p, cli.request());
  EXPECT_TRUE(daxdb_informa(p, cli.request(), s, "dato", "x"));
  // A free slot goes on as it always did there: messages, and the call.
  EXPECT_TRUE(daxdb_revisa(p, cli, "4"));
  EXPECT_EQ(cli.page, "daxdb_revisa - conexion (4) no esta usada.<br>");
  EXPECT_TRUE(daxdb_end(p, cli.request(), s));
  EXPECT_TRUE(cli.server_lines.empty());
}

}  // namespace
}  // namespace ketu
