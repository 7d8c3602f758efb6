/*
 * Searches a printed listing fed in blocks and appends one output line for each line that matches
 * the pattern. feed splits the text into pieces of at most 999 bytes; piece settles the format on
 * the first one, and handle keeps the page counters, matches and writes. Without a listener,
 * complete lines of a plain listing go through skim, which only counts lines that cannot match and
 * must leave page_ and counter_ just as handle would. Bytes that feed does not use have to come
 * again in front of the next block.
 */
#include "util/search.h"

#include <cstdint>
#include <cstring>

namespace ketu {

namespace {

// Upper case of the ASCII letters; the other bytes of the ANSI code page are kept.
// Eight bytes at a time: a byte is a lower-case ASCII letter when it is at least 'a'
// and not above 'z' with its top bit clear; its 0x20 bit is then flipped.
void upper_into(std::string& out, std::string_view text) {
  out.resize(text.size());
  constexpr uint64_t ones = 0x0101010101010101ULL;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    // The sums work on seven-bit values, so the largest, 0x7f + 0x1f = 0x9e, never carries into
    // the next byte. For 'k' (0x6b), from_a is 0x8a and past_z 0x70, so letters holds 0x80;
    // shifted right by two that is 0x20, and the byte becomes 0x4b, 'K'.
    const uint64_t low = x & (0x7f * ones);
    const uint64_t from_a = low + (0x80 - 'a') * ones;
    const uint64_t past_z = low + (0x80 - 'z' - 1) * ones;
    const uint64_t letters = from_a & ~past_z & ~x & (0x80 * ones);
    x ^= letters >> 2;
    std::memcpy(out.data() + i, &x, 8);
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
}

size_t find_word(std::string_view line, size_t from, std::string_view word) {
  // from is tested first because line.size() - from is unsigned and would wrap.
  if (from > line.size() || word.size() > line.size() - from) return std::string_view::npos;
  const void* hit = ::memmem(line.data() + from, line.size() - from, word.data(), word.size());
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - line.data())
             : std::string_view::npos;
}

// The listing's text in an HTML fragment: blanks become "&nbsp;", markup is escaped.
void append_html_text(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity;
    switch (text[i]) {
      case ' ':
        entity = "&nbsp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '&':
        entity = "&amp;";
        break;
      default:
        continue;
    }
    // Plain bytes are copied in runs: this one is the text since the last entity, and the append
    // after the loop takes the final run.
    out.append(text.data() + start, i - start);
    out.append(entity);
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

}  // namespace

SearchOptions search_options(std::string_view mayus, std::string_view forma,
                             std::string_view pagina) {
  SearchOptions o;
  o.ignore_case = !mayus.empty() && mayus[0] == 'N';
  o.plain_output = !forma.empty() && forma[0] == '1';
  o.page_prefix = !pagina.empty() && pagina[0] == '1';
  return o;
}

SearchPattern parse_search(std::string_view text) {
  return parse_search(text, [](std::string_view, std::string_view) {});
}

bool match_line(const SearchPattern& pattern, std::string_view line,
                std::vector<Occurrence>& found) {
  found.clear();
  if (pattern.too_long) return false;
  if (!pattern.word_mode) {
    const std::string& word = pattern.words[0];
    if (word.empty()) return true;
    size_t at = find_word(line, 0, word);
    if (at == std::string_view::npos) return false;
    do {
      // The next search starts after the whole match, so occurrences never overlap: "aa" in "aaaa"
      // is found at 0 and 2.
      found.push_back({at, word.size()});
      at = find_word(line, at + word.size(), word);
    } while (at != std::string_view::npos && found.size() < SEARCH_MAX_OCCURRENCES);
    return true;
  }
  // Each word is sought after the end of the one before: AB*BC matches "AB BC" but not "ABC",
  // where only "C" is left after AB. A pattern of empty words alone, such as "*", matches every
  // line.
  size_t from = 0;
  for (const std::string& word : pattern.words) {
    if (word.empty()) continue;
    size_t at = find_word(line, from, word);
    if (at == std::string_view::npos) {
      found.clear();
      return false;
    }
    found.push_back({at, word.size()});
    from = at + word.size();
  }
  return true;
}

void append_output_line(std::string& out, std::string_view line,
                        const std::vector<Occurrence>& found, const SearchOptions& options,
                        int page) {
  if (options.page_prefix) {
    char prefix[16];
    int n = std::snprintf(prefix, sizeof prefix, "%d~", page);
    out.append(prefix, static_cast<size_t>(n));
  }
  if (options.plain_output) {
    out.append(line);
    return;
  }
  // found must be in ascending order without overlaps, as match_line fills it, or o.pos - at would
  // wrap. The line's own line feed passes through with the last part; none is added.
  size_t at = 0;
  for (const Occurrence& o : found) {
    append_html_text(out, line.substr(at, o.pos - at));
    out.append("<span class=oscuro>");
    append_html_text(out, line.substr(o.pos, o.len));
    out.append("</span>");
    at = o.pos + o.len;
  }
  append_html_text(out, line.substr(at));
}

size_t next_piece_length(const char* data, size_t size, bool at_end) {
  const size_t most = SEARCH_LINE_BUFFER - 1;
  const size_t look = size < most ? size : most;
  if (const void* nl = std::memchr(data, '\n', look))
    return static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
  // No line feed within reach: a line of 1,500 bytes, its line feed included, gives pieces of 999
  // and 501.
  if (size >= most) return most;
  return at_end ? size : 0;
}

ListingSearch::ListingSearch(const SearchPattern& pattern, const SearchOptions& options,
                             std::string& out, SearchListener* listener)
    : pattern_(pattern), options_(options), out_(out), listener_(listener) {
  // Any non-empty word can serve as the key, because a match needs them all. With a listener key_
  // stays empty, since each piece has to be reported.
  if (!listener_ && !pattern_.too_long)
    for (const std::string& w : pattern_.words)
      if (!w.empty()) {
        key_ = w;
        break;
      }
}

size_t ListingSearch::feed(const char* data, size_t size, bool at_end) {
  std::string_view text(data, size);
  // Upper case keeps the length, so the count returned also holds for the caller's data. Output
  // lines are taken from this copy and come out in upper case.
  if (options_.ignore_case) {
    upper_into(upper_, text);
    text = upper_;
  }
  size_t done = 0;
  while (done < text.size()) {
    std::string_view rest = text.substr(done);
    // The first piece must go through piece, which decides comunicado_. Communication listings are
    // not skimmed, since their lines are cut and their headers passed over. The tail after the
    // last line feed may be unfinished and is left to next_piece_length.
    if (!first_ && !comunicado_ && !key_.empty()) {
      const void* last = ::memrchr(rest.data(), '\n', rest.size());
      if (last) {
        done += skim(rest.substr(0, static_cast<const char*>(last) - rest.data() + 1));
        continue;
      }
    }
    size_t n = next_piece_length(rest.data(), rest.size(), at_end);
    if (n == 0) break;
    piece(rest.substr(0, n));
    done += n;
  }
  return done;
}

// Complete lines of a plain listing: only the lines that hold the key word or a form
// feed are handled piece by piece; the others only move the line counter.
size_t ListingSearch::skim(std::string_view lines) {
  const char* const begin = lines.data();
  const char* const end = begin + lines.size();
  const char* pos = begin;
  // The next form feed and the next key word, each looked for again only once passed.
  const char* ff = static_cast<const char*>(std::memchr(pos, '\f', lines.size()));
  const char* hit = nullptr;
  bool hit_known = false;
  while (pos < end) {
    if (ff && ff < pos) ff = static_cast<const char*>(std::memchr(pos, '\f', end - pos));
    // A null hit with hit_known set means no key word is left, so the rest is not scanned again
    // for every line.
    if (!hit_known || (hit && hit < pos)) {
      hit = static_cast<const char*>(::memmem(pos, end - pos, key_.data(), key_.size()));
      hit_known = true;
    }
    const char* target = hit && (!ff || hit < ff) ? hit : ff;
    if (!target) target = end;
    // Back to the start of the target's line. With no target left this is end itself, since lines
    // ends with a line feed.
    const char* line = target;
    while (line > pos && line[-1] != '\n') --line;
    long long pieces = 0;
    for (const char* at = pos; at < line;) {
      const char* nl = static_cast<const char*>(std::memchr(at, '\n', line - at));
      const size_t length = static_cast<size_t>(nl - at) + 1;
      // Rounds up to the pieces next_piece_length would give: 999 bytes count as one, 1,000 as
      // two.
      pieces +=
          static_cast<long long>((length + SEARCH_LINE_BUFFER - 2) / (SEARCH_LINE_BUFFER - 1));
      at = nl + 1;
    }
    count_pieces(pieces);
    if (target == end) return lines.size();
    const char* line_end = static_cast<const char*>(std::memchr(target, '\n', end - target)) + 1;
    for (const char* at = line; at < line_end;) {
      // The key is only a hint: it may straddle two pieces, or other words may be absent, so
      // match_line still decides. The line is complete, hence at_end is true and n is never 0.
      size_t n = next_piece_length(at, static_cast<size_t>(line_end - at), true);
      piece(std::string_view(at, n));
      at += n;
    }
    pos = line_end;
  }
  return lines.size();
}

// The line counter after that many lines without a match: a new page every 66.
void ListingSearch::count_pieces(long long pieces) {
  // With counter_ at 60, ten pieces give 70: one page more and counter_ at 4, as ten turns of
  // handle would.
  const long long total = counter_ + pieces;
  page_ += static_cast<int>(total / LINES_PER_PAGE);
  counter_ = static_cast<int>(total % LINES_PER_PAGE);
}

void ListingSearch::piece(std::string_view raw) {
  if (first_) {
    first_ = false;
    comunicado_ = raw.size() >= 3 && raw[0] == '\f' && raw[1] == '%' && raw[2] == '%';
    if (listener_) listener_->format(raw, comunicado_);
  } else if (listener_) {
    listener_->next(false, raw);
  }
  handle(raw);
}

void ListingSearch::handle(std::string_view line) {
  for (;;) {
    // counter_ stays between 0 and 65. The page goes up before the match, so the 66th line is
    // already written with the next page number.
    if (++counter_ % LINES_PER_PAGE == 0) {
      ++page_;
      counter_ = 0;
    }
    std::string_view pending;
    bool has_pending = false;
    if (comunicado_) {
      if (line.size() > COMUNICADO_CUT) {
        // The copy lives in cut_ because line is only a view. A longer line ends as 124 characters
        // and a line feed: 125 kept, the first then dropped.
        cut_.assign(line.substr(0, COMUNICADO_CUT));
        cut_ += '\n';
        line = cut_;
      }
      if (!line.empty()) line.remove_prefix(1);
    } else if (const void* ff = std::memchr(line.data(), '\f', line.size())) {
      size_t at = static_cast<size_t>(static_cast<const char*>(ff) - line.data());
      // The page moves on before either part is matched, so in "abc\fdef" both abc and def carry
      // the new number. The text after the form feed goes round the loop as a line of its own.
      ++page_;
      counter_ = 0;
      pending = line.substr(at + 1);
      has_pending = !pending.empty();
      line = line.substr(0, at);
    }
    // The first line of each page of a communication listing is its header.
    bool matched = !(comunicado_ && counter_ == 1) && match_line(pattern_, line, found_);
    // When the header test skips match_line, found_ still holds the previous line's occurrences.
    if (!matched) found_.clear();
    if (listener_) {
      int ivbusca = found_.empty() ? -1 : static_cast<int>(found_.size()) - 1;
      listener_->line(ivbusca, matched ? 1 : 0, line);
    }
    if (matched) {
      ++matches_;
      append_output_line(out_, line, found_, options_, page_);
    }
    if (!has_pending) return;
    line = pending;
    if (listener_) listener_->next(true, line);
  }
}

int search_listing(std::string_view listing, const SearchPattern& pattern,
                   const SearchOptions& options, std::string& out, SearchListener* listener) {
  ListingSearch search(pattern, options, out, listener);
  search.feed(listing.data(), listing.size(), true);
  return search.matches();
}

}  // namespace ketu
