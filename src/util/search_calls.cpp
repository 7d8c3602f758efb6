/*
 * Runs a search over three calls that share the slot's General: daxdb_search_ini opens the output
 * file and zeroes the count, each daxdb_search_file adds the matching lines of one listing, and
 * daxdb_search_close closes the file and returns the total. A search without an open output writes
 * nothing. Listings are read in blocks through ListingSearch, whose output is drained to the file
 * as it grows. Only a refused session makes these calls return false or nullopt; other failures
 * they detect go to the slot's trace.
 */
#include "util/search_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "module/host.h"
#include "module/process.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/search.h"

namespace ketu {

namespace {

constexpr size_t OUTPUT_CHUNK = 1 << 16;  // output lines are written in chunks of this size
// Must be well above the 999 bytes of a piece: feed leaves at most 998 bytes unused, so there is
// room for the next read.
constexpr size_t READ_CHUNK = 1 << 17;

// Listing and output paths may be written the Windows way. A path with a zero byte
// names no file (the system would read it only up to that byte): it is made empty,
// which nothing opens.
std::string posix_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return {};
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// Opens a listing: a regular file, without waiting on a pipe; -1 with errno set otherwise.
int open_listing(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a pipe without a writer; it is cleared once the file
  // is known to be regular. The type is checked on the descriptor, so it is that of the very file
  // that will be read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (err) {
    ::close(fd);
    // close may change errno, which the caller's trace prints.
    errno = err;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Creates or empties the output file, opened as every file the module writes under tmp
// (no link followed, a regular file with one name).
FILE* open_output(const std::string& path) {
  int fd = open_tmp_file(path, O_WRONLY | O_CREAT, LOG_FILE_MODE);
  if (fd < 0) return nullptr;
  // The file is emptied only after open_tmp_file has accepted it, so O_TRUNC is not among the
  // flags. After fdopen the descriptor belongs to the FILE and fclose closes it; on failure it is
  // closed here.
  FILE* file = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "w") : nullptr;
  if (!file) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}

// Both fields are reset, so a second call does nothing and no closed FILE stays within reach.
void close_search_output(General& g) {
  if (g.search_open && g.search_file) std::fclose(g.search_file);
  g.search_file = nullptr;
  g.search_open = 0;
}

std::string_view first_char(std::string_view option) {
  return option.substr(0, 1);
}

// The per-line trace of a search, at level 1.
class TraceListener final : public SearchListener {
 public:
  // Keeps views of listing and text, which must outlive it; daxdb_search_file holds both until the
  // search is over.
  TraceListener(Process& p, int igene, std::string_view listing, std::string_view text)
      : p_(p), igene_(igene), listing_(listing), text_(text) {}
  void format(std::string_view first_line, bool comunicado) override {
    slot_log1f(p_, igene_, "daxdb_search_file. listado(%.*s)\nsaux=[%.*s]\ncomunicado=%d\n",
               int(listing_.size()), listing_.data(), int(first_line.size()), first_line.data(),
               comunicado ? 1 : 0);
  }
  void line(int ivbusca, int encontrado, std::string_view line) override {
    slot_log1f(p_, igene_,
               "daxdb_search_file. ivbusca=%d encontrado=%d sbusca=(%.*s) linea=(%.*s)\n", ivbusca,
               encontrado, int(text_.size()), text_.data(), int(line.size()), line.data());
  }
  void next(bool pending, std::string_view line) override {
    slot_log1f(p_, igene_, "daxdb_search_file. %s salida=0 feof=%d saux=[%.*s] \n",
               pending ? "pendi=1" : "lee", at_end ? 1 : 0, int(line.size()), line.data());
  }
  // Set by search_file_descriptor once everything has been searched; next prints it as feof.
  bool at_end = false;

 private:
  Process& p_;
  int igene_;
  std::string_view listing_;
  std::string_view text_;
};

// Reads the listing and searches it, writing the output lines as they come.
int search_file_descriptor(int fd, ListingSearch& search, std::string& out, FILE* output,
                           TraceListener* listener) {
  std::vector<char> buffer(READ_CHUNK);
  size_t start = 0, end = 0;
  bool at_end = false;
  while (!at_end || start < end) {
    if (!at_end) {
      // Moves the unfinished line to the front so that the next read continues it. The ranges may
      // overlap, hence memmove.
      std::memmove(buffer.data(), buffer.data() + start, end - start);
      end -= start;
      start = 0;
      ssize_t got;
      do {
        got = ::read(fd, buffer.data() + end, buffer.size() - end);
      } while (got < 0 && errno == EINTR);
      // A read error ends the listing as its end does, and what was read is still searched.
      if (got <= 0)
        at_end = true;
      else
        end += static_cast<size_t>(got);
    }
    // With at_end set, feed uses all that is left, so start reaches end and the loop stops.
    start += search.feed(buffer.data() + start, end - start, at_end);
    // An amount below the limit stays in out for the caller to write.
    if (out.size() >= OUTPUT_CHUNK) {
      std::fwrite(out.data(), 1, out.size(), output);
      out.clear();
    }
  }
  if (listener) {
    listener->at_end = true;
    listener->next(false, "");
  }
  return search.matches();
}

}  // namespace

// Returns true even when the file cannot be opened: search_open is then 0, and later searches do
// nothing.
bool daxdb_search_ini(Process& p, Host& host, std::string_view sesion, std::string_view documento) {
  auto decoded = decode_session(p, host, sesion, "daxdb_search_ini");
  if (!decoded) return false;
  const int igene = *decoded;
  General& g = p.general[igene];
  const int docu_len = static_cast<int>(documento.size());
  slot_log1f(p, igene, "daxdb_search_ini. docu=[%.*s]\n", docu_len, documento.data());
  // A second call closes the first output before it opens the next.
  close_search_output(g);
  g.match_count = 0;
  int err = 0;
  if (documento.size() > FixedText<SEARCH_PATH_FIELD>::capacity) {
    // A path is never cut into another file's name.
    g.search_path.clear();
    slot_log1f(p, igene, "daxdb_search_ini. Ruta demasiado larga (%d caracteres, maximo %d)\n",
               docu_len, static_cast<int>(FixedText<SEARCH_PATH_FIELD>::capacity));
    err = ENAMETOOLONG;
  } else {
    g.search_path = documento;
    slot_log1f(p, igene, "daxdb_search_ini. Abre docu=[%.*s]\n", docu_len, documento.data());
    g.search_file = open_output(posix_path(documento));
    g.search_open = g.search_file ? 1 : 0;
    // open_output restores errno after its own close, so the reason of the failure is still there.
    err = g.search_open ? 0 : errno;
  }
  slot_log1f(p, igene, "daxdb_search_ini. Sale errno=%d  abierto=(%d)\n", err, g.search_open);
  return true;
}

bool daxdb_search_file(Process& p, Host& host, std::string_view sesion, const SearchRequest& r) {
  auto decoded = decode_session(p, host, sesion, "daxdb_search_file");
  if (!decoded) return false;
  const int igene = *decoded;
  General& g = p.general[igene];
  slot_log1f(p, igene, "daxdb_search_file. inicio\n");
  const SearchOptions options = search_options(r.mayus, r.forma, r.pagina);
  // Matching compares bytes, so the string has to be upper-cased along with the lines.
  const std::string text = options.ignore_case ? to_upper(r.text) : std::string(r.text);
  // Parsed before the tests below, so the trace shows the splits even when no output is open.
  const SearchPattern pattern = parse_search(text, [&](std::string_view rest, std::string_view at) {
    slot_log1f(p, igene, "daxdb_search_file. Genera saux=[%.*s]  pdest=[%.*s]\n", int(rest.size()),
               rest.data(), int(at.size()), at.data());
  });
  const std::string_view mayus = first_char(r.mayus), forma = first_char(r.forma),
                         pagina = first_char(r.pagina);
  slot_log1f(p, igene,
             "daxdb_search_file. docu=[%.*s] string=[%s] previo=%lld mayus=%.*s forma=[%.*s] "
             "pagina=[%.*s]\n",
             int(r.listing.size()), r.listing.data(), text.c_str(), leading_number(r.previo),
             int(mayus.size()), mayus.data(), int(forma.size()), forma.data(), int(pagina.size()),
             pagina.data());
  slot_log1f(p, igene, "daxdb_search_file. si abierto_confi=0 (%d) saldra\n", g.search_open);
  if (!g.search_open || !g.search_file) return true;
  if (pattern.too_long) {
    slot_log1f(p, igene, "daxdb_search_file. Palabra demasiado larga (maximo %d caracteres)\n",
               static_cast<int>(SEARCH_WORD_FIELD - 1));
    return true;
  }
  const std::string path = posix_path(r.listing);
  int fd = open_listing(path);
  if (fd < 0) {
    slot_log1f(p, igene, "daxdb_search_file. No se puede abrir [%s] errno=%d\n", path.c_str(),
               errno);
    return true;
  }
  std::string out;
  // A starting size, not a limit: one block can add more before out is drained.
  out.reserve(OUTPUT_CHUNK + 4 * SEARCH_LINE_BUFFER);
  std::optional<TraceListener> listener;
  // Without a listener the search may skim, so tracing at this level also gives up that shortcut.
  if (p.io_test() == 1) listener.emplace(p, igene, r.listing, text);
  ListingSearch search(pattern, options, out, listener ? &*listener : nullptr);
  // Adds up over all the listings searched since daxdb_search_ini.
  g.match_count +=
      search_file_descriptor(fd, search, out, g.search_file, listener ? &*listener : nullptr);
  ::close(fd);
  // Writes what the drain left behind. The flush puts this listing's lines in the file while it
  // stays open for the next.
  std::fwrite(out.data(), 1, out.size(), g.search_file);
  std::fflush(g.search_file);
  return true;
}

std::optional<std::string> daxdb_search_close(Process& p, Host& host, std::string_view sesion) {
  auto decoded = decode_session(p, host, sesion, "daxdb_search_close");
  if (!decoded) return std::nullopt;
  const int igene = *decoded;
  General& g = p.general[igene];
  slot_log1f(p, igene, "daxdb_search_close.\n");
  close_search_output(g);
  // Taken before the reset; closing again without a new search returns "0".
  std::string result = std::to_string(g.match_count);
  g.match_count = 0;
  slot_log1f(p, igene, "daxdb_search_close. Retorna=[%s]\n", result.c_str());
  return result;
}

}  // namespace ketu
