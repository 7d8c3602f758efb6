// The listing search from tables of small listings: search string -> output lines and
// match count, for both listing formats, the pages, the options and the awkward input.
#include "util/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"

namespace ketu {
namespace {

// One row of the table: a listing and a search string go in, output text and a count come out. The
// count is of listed lines, not of occurrences: three MADRID in one line give 1. Text on either
// side of a form feed counts separately, so "aa MADRID\fbb MADRID\n" gives 2.
struct Case {
  const char* name;
  std::string listing;
  std::string text;
  // As the rows show, mayus 'N' puts both sides in upper case and 'S' compares bytes as they
  // stand; forma '0' writes html with highlights and '1' plain text; pagina '1' puts the page and
  // a tilde before the line, as in "2~linea 70 MADRID".
  std::string options;  // mayus, forma, pagina: one character each
  std::string expected;
  int matches;
  bool within = false;  // expected is a part of the output, not all of it
};

// Lines count from 1, so a with_word of 0 puts the word nowhere and gives pure filler, as the rows
// about 999 and 1000 bytes need.
std::string numbered_lines(int n, int with_word) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += "linea " + std::to_string(i) + (i == with_word ? " MADRID" : "") + "\n";
  return out;
}

// Must equal the tag of the html output byte for byte: the table builds its expected text from it
// and the highlight test counts its occurrences.
const std::string kSpan = "<span class=oscuro>";
const std::string kEnd = "</span>";
const std::string kLong(1200, 'x');

// The opening "\f%%" is what makes the search treat the text as a communication listing. The
// header holds the word too, so a search that wrongly matched it would show in the count. The
// leading '#' is the character that the output must drop.
std::string comunicado_body(int lines) {
  std::string out = "\f%%CABECERA MADRID\n";
  for (int i = 2; i <= lines; ++i) out += "#linea " + std::to_string(i) + " MADRID\n";
  return out;
}

std::vector<Case> cases() {
  return {
      {"three occurrences in one line", "a MADRID b MADRID MADRID\nnada\n", "MADRID", "S00",
       "a&nbsp;" + kSpan + "MADRID" + kEnd + "&nbsp;b&nbsp;" + kSpan + "MADRID" + kEnd + "&nbsp;" +
           kSpan + "MADRID" + kEnd + "\n",
       1},
      {"no match writes nothing", "uno\ndos\n", "tres", "S00", "", 0},
      {"exact bytes: case counts", "madrid\n", "MADRID", "S00", "", 0},
      {"two words in order", "pedido 17 de MADRID\nMADRID pedido\n", "pedido*MADRID", "S00",
       kSpan + "pedido" + kEnd + "&nbsp;17&nbsp;de&nbsp;" + kSpan + "MADRID" + kEnd + "\n", 1},
      {"every word must be found", "pedido 17\n", "pedido*MADRID", "S00", "", 0},
      {"a trailing separator adds no word", "ab cd\n", "cd*", "S10", "ab cd\n", 1},
      {"a word is searched after the previous one", "aXa\n", "a*a", "S00",
       kSpan + "a" + kEnd + "X" + kSpan + "a" + kEnd + "\n", 1},
      {"line 70 is on page 2", numbered_lines(80, 70), "MADRID", "S11", "2~linea 70 MADRID\n", 1},
      {"line 65 is on page 1", numbered_lines(80, 65), "MADRID", "S11", "1~linea 65 MADRID\n", 1},
      {"line 66 starts page 2", numbered_lines(80, 66), "MADRID", "S11", "2~linea 66 MADRID\n", 1},
      {"line 132 starts page 3", numbered_lines(140, 132), "MADRID", "S11", "3~linea 132 MADRID\n",
       1},
      {"a line of 1000 bytes is two lines for the pages",
       numbered_lines(63, 0) + std::string(999, 'y') + "\nMADRID\n", "MADRID", "S11", "2~MADRID\n",
       1},
      {"a line of 999 bytes is one", numbered_lines(63, 0) + std::string(998, 'y') + "\nMADRID\n",
       "MADRID", "S11", "1~MADRID\n", 1},
      {"a form feed starts a page", "uno MADRID\n\fdos MADRID\n", "MADRID", "S11",
       "1~uno MADRID\n2~dos MADRID\n", 2},
      {"the text before a form feed is a line of its own", "aa MADRID\fbb MADRID\n", "MADRID",
       "S11", "2~aa MADRID2~bb MADRID\n", 2},
      {"the pending line counts as a line", "\f" + numbered_lines(70, 65), "MADRID", "S11",
       "2~linea 65 MADRID\n", 1},
      {"plain output keeps blanks and markup", "  <b>MADRID</b>  \n", "MADRID", "S10",
       "  <b>MADRID</b>  \n", 1},
      {"html output escapes the listing's markup", "a<b>&MADRID\n", "MADRID", "S00",
       "a&lt;b&gt;&amp;" + kSpan + "MADRID" + kEnd + "\n", 1},
      {"a word with a blank", "de MADRID a\n", "de MADRID", "S00",
       kSpan + "de&nbsp;MADRID" + kEnd + "&nbsp;a\n", 1},
      {"mayus N: upper case on both sides", "calle madrid 4\n", "Madrid", "N00",
       "CALLE&nbsp;" + kSpan + "MADRID" + kEnd + "&nbsp;4\n", 1},
      {"mayus N keeps the ANSI bytes",
       "espa\xf1"
       "a madrid\n",
       "madrid", "N10",
       "ESPA\xf1"
       "A MADRID\n",
       1},
      {"ANSI bytes are matched as bytes", "a\xf1o\n", "\xf1", "S00",
       "a" + kSpan + "\xf1" + kEnd + "o\n", 1},
      {"carriage returns are kept", "uno MADRID\r\n", "MADRID", "S10", "uno MADRID\r\n", 1},
      {"the last line without a line feed", "uno\nMADRID", "MADRID", "S10", "MADRID", 1},
      {"an empty word lists every line, without highlights", "a b\nc\n", "", "S00", "a&nbsp;b\nc\n",
       2},
      {"a lone separator lists every line", "a\nb\n", "*", "S10", "a\nb\n", 2},
      {"communication listing: first line never matches, first character dropped",
       comunicado_body(3), "MADRID", "S01",
       "1~linea&nbsp;2&nbsp;" + kSpan + "MADRID" + kEnd + "\n1~linea&nbsp;3&nbsp;" + kSpan +
           "MADRID" + kEnd + "\n",
       2},
      {"communication listing: the first line of every page is its header", comunicado_body(68),
       "MADRID", "S11", "1~linea 65 MADRID\n2~linea 66 MADRID\n2~linea 68 MADRID\n", 66, true},
      {"communication listing: form feeds start no page", "\f%%C\n#\fa MADRID\n", "MADRID", "S11",
       "1~\fa MADRID\n", 1},
      {"communication listing: cut after 125 characters",
       "\f%%C\n#" + std::string(124, 'a') + "MADRID\n", "MADRID", "S10", "", 0},
      {"communication listing: the cut line keeps a line feed",
       "\f%%C\n#MADRID" + std::string(200, 'b') + "\n", "MADRID", "S10",
       "MADRID" + std::string(118, 'b') + "\n", 1},
  };
}

class SearchTable : public ::testing::TestWithParam<Case> {};

// A listener that hears nothing; giving one makes the search go line by line.
class Deaf : public SearchListener {
 public:
  void format(std::string_view, bool) override {}
  void line(int, int, std::string_view) override {}
  void next(bool, std::string_view) override {}
};

// The listing fed as a reader with a buffer of `chunk` bytes would feed it.
int search_in_chunks(std::string_view listing, const SearchPattern& pattern,
                     const SearchOptions& options, std::string& out, size_t chunk,
                     SearchListener* listener) {
  ListingSearch search(pattern, options, out, listener);
  std::string buffer;
  size_t given = 0;
  // feed returns how many bytes it has used; those leave the front of the buffer and the rest
  // waits for the next chunk. The buffer can therefore grow past `chunk` when a line needs several
  // reads. An empty listing never enters the loop.
  while (given < listing.size() || !buffer.empty()) {
    const size_t n = std::min(chunk, listing.size() - given);
    buffer.append(listing.substr(given, n));
    given += n;
    // Worked out after the append, so the call that brings the last bytes already tells the search
    // that nothing follows. Without it a last line lacking a line feed would stay unfinished.
    const bool at_end = given == listing.size();
    buffer.erase(0, search.feed(buffer.data(), buffer.size(), at_end));
    if (at_end && !buffer.empty()) ADD_FAILURE() << "data left at the end";
    if (at_end) break;
  }
  return search.matches();
}

TEST_P(SearchTable, OutputAndCount) {
  const Case& c = GetParam();
  SearchOptions options =
      search_options(c.options.substr(0, 1), c.options.substr(1, 1), c.options.substr(2, 1));
  // As daxdb_search_file does: the search string in upper case with mayus 'N'.
  const std::string text = options.ignore_case ? to_upper(c.text) : c.text;
  std::string out;
  // This one-call result is checked against the table first and then serves as the reference for
  // all the chunked runs below, which are compared with the whole output even when the row gives
  // only a part.
  int n = search_listing(c.listing, parse_search(text), options, out);
  if (c.within)
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  else
    EXPECT_EQ(out, c.expected);
  EXPECT_EQ(n, c.matches);
  // Skimming whole blocks and going line by line agree, however the data arrives.
  Deaf deaf;
  // 1000000 takes every listing in one read, 1200 is more than a full piece of 999 bytes, 999 is
  // exactly one, and 64 and 7 break lines and words across reads.
  for (size_t chunk : {1000000, 1200, 999, 64, 7})
    for (SearchListener* listener :
         {static_cast<SearchListener*>(nullptr), static_cast<SearchListener*>(&deaf)}) {
      std::string again;
      EXPECT_EQ(search_in_chunks(c.listing, parse_search(text), options, again, chunk, listener), n)
          << "chunk " << chunk << (listener ? ", line by line" : "");
      EXPECT_EQ(again, out) << "chunk " << chunk << (listener ? ", line by line" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, SearchTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores here and
                           // wants each name once, so two rows must differ in more than
                           // punctuation. The cast matters because isalnum is undefined for
                           // negative char values.
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(SearchPattern, SplitsAtMostTwentySeparators) {
  struct Split {
    std::string text;
    std::vector<std::string> words;
    bool word_mode;
  };
  std::string many;
  std::vector<std::string> many_words;
  // Gives "w0*w1*...w21*", 22 separators. The first 20 split off w0 to w19; the remainder
  // "w20*w21*" stays one word, with its separators as plain text, making 21 words.
  for (int i = 0; i < 22; ++i) many += "w" + std::to_string(i) + "*";
  for (int i = 0; i < 20; ++i) many_words.push_back("w" + std::to_string(i));
  many_words.push_back("w20*w21*");
  const std::vector<Split> table = {
      {"MADRID", {"MADRID"}, false}, {"", {""}, false},       {"a*b", {"a", "b"}, true},
      {"a*", {"a"}, true},           {"*a", {"", "a"}, true}, {"a**b", {"a", "", "b"}, true},
      {many, many_words, true},
  };
  for (const Split& s : table) {
    std::vector<std::string> splits;
    // The callback runs at a split with the text still to be divided and the same text from the
    // separator on: for "a*b" that is "a*b" and "*b".
    SearchPattern p = parse_search(s.text, [&](std::string_view rest, std::string_view at) {
      splits.push_back(std::string(rest) + "|" + std::string(at));
    });
    EXPECT_EQ(p.words, s.words) << s.text;
    // A separator alone sets word_mode, even where one word results, as in "a*".
    EXPECT_EQ(p.word_mode, s.word_mode) << s.text;
    EXPECT_FALSE(p.too_long);
    if (s.text == "a*b") {
      EXPECT_EQ(splits, std::vector<std::string>{"a*b|*b"});
    }
  }
}

TEST(SearchPattern, AWordOverItsFieldIsRefusedWhole) {
  // 99 bytes is the longest word accepted. The limit holds for each word, so "a*" before a word of
  // 100 does not help. The listing line equals the long word, so a search that merely shortened it
  // to 99 would find a match and fail here.
  std::string w99(99, 'q'), w100(100, 'q');
  std::string out;
  EXPECT_EQ(search_listing(w99 + "\n", parse_search(w99), {}, out), 1);
  out.clear();
  EXPECT_TRUE(parse_search(w100).too_long);
  EXPECT_TRUE(parse_search("a*" + w100).too_long);
  EXPECT_EQ(search_listing(w100 + "\n", parse_search(w100), {}, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(
      search_listing(std::string(100000, 'q'), parse_search(std::string(100000, 'q')), {}, out), 0);
}

TEST(SearchLines, TwentyOccurrencesAreHighlightedAtMost) {
  std::string line;
  for (int i = 0; i < 25; ++i) line += "ab ";
  std::vector<Occurrence> found;
  // back() below needs at least one occurrence, so a failed match has to stop the test here.
  ASSERT_TRUE(match_line(parse_search("ab"), line, found));
  EXPECT_EQ(found.size(), 20u);
  // The occurrences start three bytes apart, so the twentieth is at 19 * 3 = 57; the limit keeps
  // the first twenty and drops the later five.
  EXPECT_EQ(found.back().pos, 19u * 3);
  std::string out;
  append_output_line(out, line, found, {}, 1);
  size_t spans = 0;
  for (size_t at = out.find(kSpan); at != std::string::npos; at = out.find(kSpan, at + 1)) ++spans;
  EXPECT_EQ(spans, 20u);
}

TEST(SearchLines, LongLinesAreReadInPiecesOf999) {
  // 1200 x + MADRID: the first piece is 999 bytes, the second holds the word.
  const std::string listing = kLong + "MADRID\n";
  EXPECT_EQ(next_piece_length(listing.data(), listing.size(), true), 999u);
  // A piece runs through its line feed, here 3 bytes. Without a line feed the answer is 0 while
  // more data may come, and the whole remainder once the end is reached.
  EXPECT_EQ(next_piece_length("ab\ncd", 5, false), 3u);
  EXPECT_EQ(next_piece_length("cd", 2, false), 0u);
  EXPECT_EQ(next_piece_length("cd", 2, true), 2u);
  std::string out;
  SearchOptions plain;
  plain.plain_output = true;
  EXPECT_EQ(search_listing(listing, parse_search("MADRID"), plain, out), 1);
  // 1200 - 999 leaves 201 x before the word: only the piece that matches is written, not the whole
  // line.
  EXPECT_EQ(out, std::string(201, 'x') + "MADRID\n");
  // A word that straddles two pieces is in neither.
  out.clear();
  // The first piece ends after 996 x and "MAD"; "RID" opens the second.
  const std::string straddling = std::string(996, 'x') + "MADRID\n";
  EXPECT_EQ(search_listing(straddling, parse_search("MADRID"), plain, out), 0);
}

// What the session trace is told: the format, each line and each read.
class Recorder : public SearchListener {
 public:
  std::vector<std::string> lines;
  void format(std::string_view first, bool comunicado) override {
    lines.push_back("format " + std::string(first) + " " + std::to_string(comunicado));
  }
  void line(int ivbusca, int encontrado, std::string_view line) override {
    lines.push_back("line " + std::to_string(ivbusca) + " " + std::to_string(encontrado) + " " +
                    std::string(line));
  }
  void next(bool pending, std::string_view line) override {
    lines.push_back(std::string(pending ? "pendi " : "lee ") + std::string(line));
  }
};

TEST(SearchTrace, TellsFormatLinesAndPendingText) {
  Recorder r;
  std::string out;
  search_listing("x MADRID MADRID\fy\nz\n", parse_search("MADRID"), {}, out, &r);
  // The format call receives the first read up to the line feed, form feed included. The text
  // after the form feed is then told as pending rather than read, and z comes from a new read.
  // Lines arrive raw, without the html of the output, and one without a match is told as -1 and 0.
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"format x MADRID MADRID\fy\n 0", "line 1 1 x MADRID MADRID",
                                      "pendi y\n", "line -1 0 y\n", "lee z\n", "line -1 0 z\n"}));
}

}  // namespace
}  // namespace ketu

namespace ketu {
namespace {

TEST(SearchCase, MayusNUpperCasesAsciiLettersOnly) {
  std::string bytes, upper;
  for (int c = 1; c < 256; ++c) {
    // These two would end the line or start a page; the other bytes must stay together in one
    // line, which at 253 bytes fits in a single piece.
    if (c == '\n' || c == '\f') continue;
    bytes += static_cast<char>(c);
    upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  // Plain output without page numbers, so that the upper casing is the only change to the bytes;
  // the empty search string below lists the line without needing a match.
  SearchOptions options = search_options("N", "1", "0");
  // Dropping 0 to 7 leading bytes moves each letter to another place within a step and also varies
  // the bytes left over at the end.
  for (size_t shift = 0; shift < 8; ++shift) {  // every alignment of the eight-byte steps
    std::string out;
    search_listing(bytes.substr(shift) + "\n", parse_search(""), options, out);
    EXPECT_EQ(out, upper.substr(shift) + "\n");
  }
}

}  // namespace
}  // namespace ketu
