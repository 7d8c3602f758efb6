// Searching printed listings: the search string and its words, the two listing
// formats (plain, paginated by form feeds and every 66 lines; the communication
// listing, cut after 125 characters with its first character dropped), the matching
// of one line and the HTML fragment written for a matching line. Pure text code: the
// PHP functions that open the files live in search_calls.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ketu {

constexpr size_t SEARCH_LINE_BUFFER = 1000;  // a listing is read in pieces of at most 999 bytes
constexpr size_t SEARCH_WORD_FIELD = 100;    // a search word holds at most 99 characters
constexpr size_t SEARCH_PATH_FIELD = 100;    // the output path holds at most 99 characters
constexpr int SEARCH_MAX_SEPARATORS = 20;
constexpr int SEARCH_MAX_OCCURRENCES = 20;
constexpr int LINES_PER_PAGE = 66;
constexpr size_t COMUNICADO_CUT = 125;

// The options of daxdb_search_file; only their first character counts.
struct SearchOptions {
  bool ignore_case = false;   // mayus 'N': string and lines upper-cased before comparing
  bool plain_output = false;  // forma '1': the line as it is, no highlighting
  bool page_prefix = false;   // pagina '1': "<page>~" before every output line
};
SearchOptions search_options(std::string_view mayus, std::string_view forma,
                             std::string_view pagina);

// The search string split at its '*' separators. Without '*' it is one word (single-
// word mode); with one or more it gives word mode. A word longer than its field
// makes the whole search refused (too_long): nothing matches.
struct SearchPattern {
  std::vector<std::string> words;
  bool word_mode = false;
  bool too_long = false;
};
// split(rest, separator) is told of each split, as the trace shows it.
template <typename OnSplit>
SearchPattern parse_search(std::string_view text, OnSplit&& split);
SearchPattern parse_search(std::string_view text);

// A match of one word in a line.
struct Occurrence {
  size_t pos;
  size_t len;
};

// Whether the line matches; the highlighted occurrences in `found` (at most 20 in
// single-word mode, one per non-empty word in word mode). An empty word matches
// everywhere and is never highlighted.
bool match_line(const SearchPattern& pattern, std::string_view line,
                std::vector<Occurrence>& found);

// Appends the output line of a matching line: the page prefix, then the line as it is
// (plain output) or its HTML fragment: the listing's text with its blanks as "&nbsp;"
// and '<', '>' and '&' escaped, each occurrence inside "<span class=oscuro>".
void append_output_line(std::string& out, std::string_view line,
                        const std::vector<Occurrence>& found, const SearchOptions& options,
                        int page);

// Length of the next piece of a listing as a 1000-byte line buffer reads it: up to and
// including the next line feed, at most 999 bytes. 0 when `data` holds no complete
// piece yet and more may follow (at_end false).
size_t next_piece_length(const char* data, size_t size, bool at_end);

// What a search writes to the session trace, line by line. Only given at trace level 1.
class SearchListener {
 public:
  virtual ~SearchListener() = default;
  virtual void format(std::string_view first_line, bool comunicado) = 0;
  virtual void line(int ivbusca, int encontrado, std::string_view line) = 0;
  virtual void next(bool pending, std::string_view line) = 0;
};

// One listing searched as a line buffer of 1000 bytes reads it: formats, pages, the
// pending text after a form feed, the matching and the output lines (appended to `out`,
// which the caller drains). Lines that cannot match are skipped in bulk: only their
// number matters, for the pages.
class ListingSearch {
 public:
  ListingSearch(const SearchPattern& pattern, const SearchOptions& options, std::string& out,
                SearchListener* listener = nullptr);
  // Searches what it can of data; the number of bytes used. The rest (part of a line)
  // comes again with more data after it, or with at_end when the listing ends there.
  size_t feed(const char* data, size_t size, bool at_end);
  int matches() const { return matches_; }
  int page() const { return page_; }
  bool comunicado() const { return comunicado_; }

 private:
  void piece(std::string_view raw);
  void handle(std::string_view line);
  size_t skim(std::string_view lines);
  void count_pieces(long long pieces);

  const SearchPattern& pattern_;
  SearchOptions options_;
  std::string& out_;
  SearchListener* listener_;
  std::string key_;  // a word every matching line holds; empty: no skimming
  bool first_ = true;
  bool comunicado_ = false;
  int page_ = 1;
  int counter_ = 0;
  int matches_ = 0;
  std::string upper_;  // the data in upper case (mayus 'N')
  std::string cut_;    // a communication line after its cut
  std::vector<Occurrence> found_;
};

// Searches a whole listing held in memory; the number of matching lines. Used by the
// tests and by anything that has the text already.
int search_listing(std::string_view listing, const SearchPattern& pattern,
                   const SearchOptions& options, std::string& out,
                   SearchListener* listener = nullptr);

template <typename OnSplit>
SearchPattern parse_search(std::string_view text, OnSplit&& split) {
  SearchPattern pattern;
  std::string_view rest = text;
  int separators = 0;
  while (separators < SEARCH_MAX_SEPARATORS) {
    size_t star = rest.find('*');
    if (star == std::string_view::npos) break;
    split(rest, rest.substr(star));
    pattern.words.emplace_back(rest.substr(0, star));
    rest.remove_prefix(star + 1);
    ++separators;
  }
  pattern.word_mode = separators > 0;
  if (!pattern.word_mode || !rest.empty()) pattern.words.emplace_back(rest);
  for (const std::string& w : pattern.words)
    if (w.size() >= SEARCH_WORD_FIELD) pattern.too_long = true;
  return pattern;
}

}  // namespace ketu
