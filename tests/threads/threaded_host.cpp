// A threaded host on PHP's embed SAPI, as a threaded web server runs pages: N request
// threads, each running pages in a loop, every page a request of its own. The pages
// print what they got; the host checks each page's whole output against what it must
// be, and that no two live pages ever hold the same session or cursor number.
//
//   threaded_host [--threads N] [--pages M]
//                 [--page rows|session|plain|documents|browsers] [--extension ketu.so]
//
// rows: a session, a 10-row query on the table "thread_items" (id, nombre, importe;
//       row i is i, "item-i", 7*i, for i = 1..200), the status report (which must count
//       the page's own session and cursor), its rows, the end;
// session: a session and its end; plain: no call of the module (with or without it);
// documents: a document of the page's own stored into the row of its thread in the table
//       "thread_docs" (ID, DOC) and read back, byte for byte;
// browsers: the rows page as HTTP requests, each thread a browser that brings back the
//       module's cookie; each page also tries the session and cursor of a page of
//       another thread that is live, which must be refused while that page reads on.
// The module reads its settings from the environment (WWW_ROOT, WWW_TIPOBD, WWW_DSN...).
// Prints "pages=N seconds=S pages/s=R" and exits 0 when every page was right, else
// prints the first wrong pages and exits 1.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "SAPI.h"
#include "php.h"
#include "php_main.h"
#include "sapi/embed/php_embed.h"
#include "zend_exceptions.h"
}

namespace {

constexpr int ITEMS = 200;
constexpr int ROWS = 10;

enum class Page { rows, session, plain, documents, browsers };

struct Options {
  int threads = 8;
  int pages = 2000;
  Page page = Page::rows;
  std::string extension;
};

// What the live pages hold, across threads.
std::mutex live_lock;
std::set<std::string> live_sessions;
std::set<int> live_cursors;

std::mutex failure_lock;
std::vector<std::string> failures;
std::atomic<long> wrong_pages{0};

void fail(const std::string& what) {
  ++wrong_pages;
  std::lock_guard guard(failure_lock);
  if (failures.size() < 20) failures.push_back(what);
}

// The page being run on this thread: its output, and the numbers it holds while live.
struct PageState {
  std::string out;
  std::string session;
  int cursor = 0;
  bool live = false;
  std::string set_cookie;  // the module's cookie, when the response gave one
};
thread_local PageState* current = nullptr;

// "live S C" registers the page's session and cursor, "end" lets them go: both are
// printed while the page holds them, so any overlap seen here is a real one.
void watch_line(const std::string& text) {
  PageState& page = *current;
  if (text.rfind("live ", 0) == 0) {
    char session[64] = "";
    int cursor = 0;
    if (std::sscanf(text.c_str(), "live %63s %d", session, &cursor) != 2) return;
    std::lock_guard guard(live_lock);
    if (!live_sessions.insert(session).second)
      fail(std::string("session ") + session + " held by two live pages");
    if (cursor > 0 && !live_cursors.insert(cursor).second)
      fail("cursor " + std::to_string(cursor) + " held by two live pages");
    page.session = session;
    page.cursor = cursor;
    page.live = true;
  } else if (text == "end\n" && page.live) {
    std::lock_guard guard(live_lock);
    live_sessions.erase(page.session);
    if (page.cursor > 0) live_cursors.erase(page.cursor);
    page.live = false;
  }
}

size_t page_write(const char* str, size_t length) {
  if (!current) return length;  // start-up's own output, if any
  std::string text(str, length);
  watch_line(text);
  current->out += text;
  return length;
}

// The pages' output is kept in memory: the embed SAPI's own flush and deactivation would
// flush the process's stdout after every page, one thread at a time on its lock, which a
// web server's request threads never wait for.
void page_flush(void*) {}
int page_deactivate() {
  return SUCCESS;
}

// Whatever PHP or the module sends to the server's log is a fault in these pages, but
// the refusals of the strangers' calls of the browsers' pages.
std::atomic<long> refusals_logged{0};
std::atomic<bool> refusals_expected{false};
void page_log(const char* message, int) {
  if (refusals_expected && std::strstr(message, " refused on session ")) {
    ++refusals_logged;
    return;
  }
  fail(std::string("logged: ") + message);
}

// The headers of a browser's page: its Set-Cookie of the module is kept for the thread.
void page_send_header(sapi_header_struct* header, void*) {
  static constexpr char prefix[] = "Set-Cookie: ketu_client=";
  if (!header || !current || std::strncmp(header->header, prefix, sizeof prefix - 1) != 0) return;
  const std::string line(header->header + 12, header->header_len - 12);
  current->set_cookie = line.substr(0, line.find(';'));
}

// Another thread's live page, for a stranger's try: its session and cursor, or "".
std::pair<std::string, int> someone_elses(const PageState& mine, unsigned seed) {
  std::lock_guard guard(live_lock);
  if (live_sessions.empty() || live_cursors.empty()) return {"", 0};
  auto s = live_sessions.begin();
  std::advance(s, seed % live_sessions.size());
  auto c = live_cursors.begin();
  std::advance(c, (seed / 7) % live_cursors.size());
  if (*s == mine.session) return {"", 0};
  return {*s, *c};
}

std::string page_code(Page page, int first, int thread, const std::string& other_session = "",
                      int other_cursor = 0) {
  const std::string t = std::to_string(thread);
  switch (page) {
    case Page::browsers:
      // The stranger's calls come before the page reads its own rows: a call let
      // through would read the other page's data, or consume one of its rows.
      return "$s = daxdb_sesion();\n"
             "$c = daxdb_exec($s, \"0\", \"select id, nombre, importe from thread_items where id >= " +
             std::to_string(first) + " and id < " + std::to_string(first + ROWS) +
             " order by id\");\n"
             "echo \"live $s $c\\n\";\n"
             "$os = '" + other_session + "'; $oc = '" + std::to_string(other_cursor) + "';\n"
             "$x = [];\n"
             "ob_start();\n"
             "$refused = $os === '' || $os === $s || $oc === $c ||\n"
             "    (daxdb_usuario($os) === false && daxdb_fetch($oc, $x) === '12' && $x === [] &&\n"
             "     daxdb_informa($os, 'X', 'y', '') === false);\n"
             "ob_end_clean();\n"
             "echo $refused ? \"stranger refused\\n\" : \"stranger answered\\n\";\n"
             "$row = [];\n"
             "while (($rc = daxdb_fetch($c, $row)) === \"\") echo implode('|', $row), \"\\n\";\n"
             "echo \"fetch=$rc\\n\";\n"
             "echo \"end\\n\";\n"
             "echo daxdb_end($s) ? \"ok\\n\" : \"not ended\\n\";\n";
    case Page::documents:
      return "$s = daxdb_sesion();\n"
             "echo \"live $s 0\\n\";\n"
             "$f = getenv('WWW_ROOT') . '/docs/" +
             t +
             "';\n"
             "$bytes = str_repeat('t" +
             t + "-p" + std::to_string(first) +
             "|', 3000) . \"\\0 \";\n"
             "file_put_contents(\"$f.in\", $bytes);\n"
             "$w = daxdb_graba_grafico($s, 'thread_docs', 'DOC', '" +
             t +
             "', \"$f.in\", 'ID');\n"
             "$r = daxdb_lee_grafico($s, 'thread_docs', 'DOC', '" +
             t +
             "', \"$f.out\", 'ID');\n"
             "echo $w === '0' && $r === '0' && file_get_contents(\"$f.out\") === $bytes\n"
             "    ? \"doc ok\\n\" : \"doc w=$w r=$r $daxtxt\\n\";\n"
             "echo \"end\\n\";\n"
             "echo daxdb_end($s) ? \"ok\\n\" : \"not ended\\n\";\n";
    case Page::plain:
      return "echo \"plain\\n\";";
    case Page::session:
      return "$s = daxdb_sesion();\n"
             "echo \"live $s 0\\n\";\n"
             "echo \"end\\n\";\n"
             "echo daxdb_end($s) ? \"ok\\n\" : \"not ended\\n\";\n";
    case Page::rows:
      break;
  }
  return "$s = daxdb_sesion();\n"
         "$c = daxdb_exec($s, \"0\", \"select id, nombre, importe from thread_items where id >= " +
         std::to_string(first) + " and id < " + std::to_string(first + ROWS) +
         " order by id\");\n"
         "echo \"live $s $c\\n\";\n"
         "if ($daxrc !== 0) echo \"daxrc=$daxrc daxtxt=$daxtxt\\n\";\n"
         // The status report reads the tables other threads are changing: this page's own
         // session and cursor are in it.
         "$st = ketu_status();\n"
         "if ($st['slots']['in_use'] < 1 || $st['cursors']['in_use'] < 1)\n"
         "  echo 'status: ', json_encode([$st['slots'], $st['cursors']]), \"\\n\";\n"
         "$row = [];\n"
         "while (($rc = daxdb_fetch($c, $row)) === \"\") echo implode('|', $row), \"\\n\";\n"
         "echo \"fetch=$rc\\n\";\n"
         "echo \"end\\n\";\n"
         "echo daxdb_end($s) ? \"ok\\n\" : \"not ended\\n\";\n";
}

// The page's output after its "live" line.
std::string expected_tail(Page page, int first) {
  std::string head;
  switch (page) {
    case Page::browsers:
      head = "stranger refused\n";
      break;
    case Page::documents:
      return "doc ok\nend\nok\n";
    case Page::plain:
      return "plain\n";
    case Page::session:
      return "end\nok\n";
    case Page::rows:
      break;
  }
  std::string out;
  for (int id = first; id < first + ROWS; ++id)
    out += std::to_string(id) + "|item-" + std::to_string(id) + "|" + std::to_string(7 * id) + "\n";
  return head + out + "fetch=10\nend\nok\n";
}

void check_page(const PageState& page, Page kind, int first, int thread, int number) {
  std::string tail = page.out;
  if (kind != Page::plain) {
    const size_t eol = tail.find('\n');
    if (tail.rfind("live ", 0) != 0 || eol == std::string::npos || page.session.empty() ||
        ((kind == Page::rows || kind == Page::browsers) && page.cursor <= 0)) {
      fail("thread " + std::to_string(thread) + " page " + std::to_string(number) +
           ": no session or cursor:\n" + page.out);
      return;
    }
    tail.erase(0, eol + 1);
  }
  if (tail != expected_tail(kind, first))
    fail("thread " + std::to_string(thread) + " page " + std::to_string(number) + " (rows from " +
         std::to_string(first) + "):\n" + page.out);
}

// cookie: null for a request without an HTTP client; else the Cookie header of a
// browser's GET ("" before the browser has any).
void run_request(const std::string& code, const std::string* cookie = nullptr) {
  SG(options) |= SAPI_OPTION_NO_CHDIR;
  if (php_request_startup() == FAILURE) {
    fail("request start-up failed");
    return;
  }
  if (cookie) {
    SG(request_info).request_method = "GET";
    SG(request_info).cookie_data = cookie->empty() ? nullptr : const_cast<char*>(cookie->c_str());
  } else {
    SG(headers_sent) = 1;
    SG(request_info).no_headers = 1;
  }
  zend_try {
    zend_eval_stringl(code.data(), code.size(), nullptr, "page");
  }
  zend_end_try();
  php_request_shutdown(nullptr);
}

void request_thread(const Options& o, int thread) {
  (void)ts_resource(0);  // this thread's globals, made by each module's constructor
  unsigned seed = 12345u + static_cast<unsigned>(thread) * 7919u;
  std::string cookie;  // the browser's cookie jar, in browsers pages
  for (int n = 0; n < o.pages; ++n) {
    seed = seed * 1103515245u + 12345u;
    // A few statement texts, so that the threads run the same text at once on the same
    // connection (and its kept statement) as often as they run texts of their own.
    const int first = 1 + static_cast<int>((seed >> 8) % 16) * ((ITEMS - ROWS) / 16);
    PageState page;
    current = &page;
    if (o.page == Page::browsers) {
      const auto [other_session, other_cursor] = someone_elses(page, seed);
      run_request(page_code(o.page, first, thread, other_session, other_cursor), &cookie);
      if (!page.set_cookie.empty()) {
        if (!cookie.empty())
          fail("thread " + std::to_string(thread) + " was given a second cookie");
        cookie = page.set_cookie;
      }
    } else {
      run_request(page_code(o.page, first, thread));
    }
    current = nullptr;
    if (page.live) {
      std::lock_guard guard(live_lock);
      live_sessions.erase(page.session);
      if (page.cursor > 0) live_cursors.erase(page.cursor);
    }
    check_page(page, o.page, first, thread, n);
  }
  ts_free_thread();
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    ++i;
    if (a == "--threads")
      o.threads = std::atoi(value);
    else if (a == "--pages")
      o.pages = std::atoi(value);
    else if (a == "--extension")
      o.extension = value;
    else if (a == "--page" && std::strcmp(value, "rows") == 0)
      o.page = Page::rows;
    else if (a == "--page" && std::strcmp(value, "session") == 0)
      o.page = Page::session;
    else if (a == "--page" && std::strcmp(value, "plain") == 0)
      o.page = Page::plain;
    else if (a == "--page" && std::strcmp(value, "documents") == 0)
      o.page = Page::documents;
    else if (a == "--page" && std::strcmp(value, "browsers") == 0)
      o.page = Page::browsers;
    else
      return false;
  }
  return o.threads > 0 && o.pages > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: threaded_host [--threads N] [--pages M] "
        "[--page rows|session|plain|documents|browsers] "
        "[--extension ketu.so]\n");
    return 2;
  }
  // The module is loaded from an ini file of this run's own.
  char ini[] = "/tmp/ketu-threaded-host-XXXXXX";
  const int fd = mkstemp(ini);
  if (fd < 0) return 2;
  std::string settings = "display_errors=1\nerror_reporting=-1\nlog_errors=0\n";
  if (!o.extension.empty()) settings += "extension=" + o.extension + "\n";
  if (write(fd, settings.data(), settings.size()) != static_cast<ssize_t>(settings.size()))
    return 2;
  close(fd);
  php_embed_module.php_ini_path_override = ini;
  php_embed_module.ub_write = page_write;
  php_embed_module.log_message = page_log;
  php_embed_module.flush = page_flush;
  php_embed_module.deactivate = page_deactivate;
  php_embed_module.send_header = page_send_header;
  refusals_expected = o.page == Page::browsers;
  if (php_embed_init(0, nullptr) == FAILURE) {
    std::fprintf(stderr, "threaded_host: PHP did not start\n");
    unlink(ini);
    return 1;
  }
  unlink(ini);
  if (!o.extension.empty() && !zend_hash_str_exists(&module_registry, "ketu", 4)) {
    std::fprintf(stderr, "threaded_host: the module %s was not loaded\n", o.extension.c_str());
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) threads.emplace_back(request_thread, std::cref(o), t);
  for (std::thread& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  php_embed_shutdown();

  const long pages = static_cast<long>(o.threads) * o.pages;
  std::printf("pages=%ld seconds=%.3f pages/s=%.0f\n", pages, seconds, pages / seconds);
  if (o.page == Page::browsers) std::printf("refusals logged=%ld\n", refusals_logged.load());
  if (wrong_pages.load() == 0) return 0;
  std::fprintf(stderr, "threaded_host: %ld wrong pages; the first ones:\n", wrong_pages.load());
  for (const std::string& f : failures) std::fprintf(stderr, "--\n%s\n", f.c_str());
  return 1;
}
