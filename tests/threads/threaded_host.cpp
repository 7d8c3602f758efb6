// A threaded host on PHP's embed SAPI, as a threaded web server runs pages: N request
// threads, each running pages in a loop, every page a request of its own. The pages
// print what they got; the host checks each page's whole output against what it must
// be, and that no two live pages ever hold the same session or cursor number.
//
//   threaded_host [--threads N] [--pages M] [--page rows|session|plain|documents]
//                 [--extension ketu.so]
//
// rows: a session, a 10-row query on the table "thread_items" (id, nombre, importe;
//       row i is i, "item-i", 7*i, for i = 1..200), the status report (which must count
//       the page's own session and cursor), its rows, the end;
// session: a session and its end; plain: no call of the module (with or without it);
// documents: a document of the page's own stored into the row of its thread in the table
//       "thread_docs" (ID, DOC) and read back, byte for byte.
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

enum class Page { rows, session, plain, documents };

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

// Whatever PHP or the module sends to the server's log is a fault in these pages.
void page_log(const char* message, int) {
  fail(std::string("logged: ") + message);
}

std::string page_code(Page page, int first, int thread) {
  const std::string t = std::to_string(thread);
  switch (page) {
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
  switch (page) {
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
  return out + "fetch=10\nend\nok\n";
}

void check_page(const PageState& page, Page kind, int first, int thread, int number) {
  std::string tail = page.out;
  if (kind != Page::plain) {
    const size_t eol = tail.find('\n');
    if (tail.rfind("live ", 0) != 0 || eol == std::string::npos || page.session.empty() ||
        (kind == Page::rows && page.cursor <= 0)) {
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

void run_request(const std::string& code) {
  SG(options) |= SAPI_OPTION_NO_CHDIR;
  if (php_request_startup() == FAILURE) {
    fail("request start-up failed");
    return;
  }
  SG(headers_sent) = 1;
  SG(request_info).no_headers = 1;
  zend_try {
    zend_eval_stringl(code.data(), code.size(), nullptr, "page");
  }
  zend_end_try();
  php_request_shutdown(nullptr);
}

void request_thread(const Options& o, int thread) {
  (void)ts_resource(0);  // this thread's globals, made by each module's constructor
  unsigned seed = 12345u + static_cast<unsigned>(thread) * 7919u;
  for (int n = 0; n < o.pages; ++n) {
    seed = seed * 1103515245u + 12345u;
    const int first = 1 + static_cast<int>((seed >> 8) % (ITEMS - ROWS + 1));
    PageState page;
    current = &page;
    run_request(page_code(o.page, first, thread));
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
        "usage: threaded_host [--threads N] [--pages M] [--page rows|session|plain|documents] "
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
  if (wrong_pages.load() == 0) return 0;
  std::fprintf(stderr, "threaded_host: %ld wrong pages; the first ones:\n", wrong_pages.load());
  for (const std::string& f : failures) std::fprintf(stderr, "--\n%s\n", f.c_str());
  return 1;
}
