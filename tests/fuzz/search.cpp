// libFuzzer target of the listing search. The input is one line of options and search
// string, then the listing:
//   byte 0: mayus ('N' or not), byte 1: forma ('1' or not), byte 2: pagina ('1' or not),
//   bytes 3.. up to the first line feed: the search string; the rest: the listing.
// Besides memory faults it checks what must always hold: skimming whole blocks and going
// line by line give the same output and count, however the data arrives; HTML output has
// no markup but the highlight spans.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/search.h"

namespace {

using ketu::ListingSearch;
using ketu::SearchListener;

class Deaf : public SearchListener {
 public:
  void format(std::string_view, bool) override {}
  void line(int, int, std::string_view) override {}
  void next(bool, std::string_view) override {}
};

int search_in_chunks(std::string_view listing, const ketu::SearchPattern& pattern,
                     const ketu::SearchOptions& options, std::string& out, size_t chunk,
                     SearchListener* listener) {
  ListingSearch search(pattern, options, out, listener);
  std::string buffer;
  size_t given = 0;
  for (;;) {
    const size_t n = std::min(chunk, listing.size() - given);
    buffer.append(listing.substr(given, n));
    given += n;
    const bool at_end = given == listing.size();
    buffer.erase(0, search.feed(buffer.data(), buffer.size(), at_end));
    if (at_end) {
      if (!buffer.empty()) std::abort();
      return search.matches();
    }
  }
}

void check_html(std::string_view out) {
  static constexpr std::string_view open = "<span class=oscuro>", close = "</span>";
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '>') std::abort();
    if (out[i] != '<') continue;
    if (out.substr(i, open.size()) == open)
      i += open.size() - 1;
    else if (out.substr(i, close.size()) == close)
      i += close.size() - 1;
    else
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view head = input.substr(0, input.find('\n'));
  if (head.size() < 3) return 0;
  const std::string_view listing = head.size() < input.size() ? input.substr(head.size() + 1) : "";
  const ketu::SearchOptions options =
      ketu::search_options(head.substr(0, 1), head.substr(1, 1), head.substr(2, 1));
  std::string text(head.substr(3));
  if (options.ignore_case)
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  const ketu::SearchPattern pattern = ketu::parse_search(text);

  std::string whole;
  const int n = ketu::search_listing(listing, pattern, options, whole);
  Deaf deaf;
  for (size_t chunk : {size_t{1}, size_t{999}, size_t{4096}}) {
    std::string skimmed, by_line;
    if (search_in_chunks(listing, pattern, options, skimmed, chunk, nullptr) != n) std::abort();
    if (search_in_chunks(listing, pattern, options, by_line, chunk, &deaf) != n) std::abort();
    if (skimmed != whole || by_line != whole) std::abort();
  }
  if (!options.plain_output) check_html(whole);
  return 0;
}
