// The rewriting of statements, and reemplaza on its own. The input is text:
//   line 1  tipobd, tipobd1, origen and a length choice, one digit each, then the
//           MERKO_ value
//   line 2  the names of sqlserver.ini, separated by spaces (empty: no such file)
//   line 3  the names of db400.ini, likewise
//   rest    the statement; with a length choice 1-9 its first "@" is widened with A's
//           to bring the statement to the limit's neighbourhood
// or, when line 1 starts with "R": todas (a digit) and limite (a number), then the
// pattern, the replacement and the text on lines 2, 3 and the rest, for reemplaza.
//
// Properties: a statement is sent only within MAX_STATEMENT characters; a refusal
// leaves it as given with no flag and says why; the outcome depends on nothing but the
// statement and the configuration (run again, with a trace listener this time, it is
// the same); a product that no rule rewrites for gets the statement as written.
// reemplaza ends, replaces at most once unless told otherwise, and changes the text's
// length by exactly the replacements it reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cursor_table.h"
#include "module/config_files.h"
#include "platform/text.h"
#include "property.h"
#include "query/rewrite.h"

namespace ketu {
namespace {

using fuzz::printable;

// Cuts the next line off text (without its "\n"); the whole rest when there is none.
std::string_view next_line(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

int digit(std::string_view line, size_t at) {
  return at < line.size() && line[at] >= '0' && line[at] <= '9' ? line[at] - '0' : 0;
}

TableList list_of(std::string_view words) {
  TableList list;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string_view::npos) end = words.size();
    if (auto name = parse_list_line(words.substr(start, end - start), ListKind::sqlserver))
      list.entries.push_back(*name);
    start = end + 1;
  }
  list.last = static_cast<int>(list.entries.size()) - 1;
  return list;
}

void widen(std::string& sente, int choice) {
  static constexpr int kOffsets[] = {-2000, -500, -100, -30, -10, -3, -1, 0, 1};
  const size_t target = static_cast<size_t>(MAX_STATEMENT + kOffsets[choice - 1]);
  size_t at = sente.find('@');
  if (at == std::string::npos || sente.size() - 1 >= target) return;
  sente.replace(at, 1, target - (sente.size() - 1), 'A');
}

struct Outcome {
  std::string sente;
  RewriteResult result;
  bool operator==(const Outcome& o) const {
    const RewriteFlags &a = result.flags, &b = o.result.flags;
    return sente == o.sente && result.ok == o.result.ok && result.error == o.result.error &&
           a.con_prefijo == b.con_prefijo && a.hacer_as == b.hacer_as &&
           a.hacer_sql == b.hacer_sql && a.top == b.top;
  }
};

Outcome run(const RewriteConfig& config, const std::string& given, bool traced) {
  Outcome o{given, {}};
  std::string primera;
  const int tipo_sente = classify_statement(o.sente, &primera);
  std::function<void(std::string_view)> trace;
  if (traced) trace = [](std::string_view) {};
  o.result = rewrite_statement(config, o.sente, tipo_sente, primera, trace);
  return o;
}

std::string describe(const RewriteConfig& c, const std::string& given, const Outcome& o) {
  return strprintf(
      "tipobd=%d tipobd1=%d origen=%d merko=[%s]\ngiven (%zu): %s\nsent (%zu): %s\n"
      "ok=%d error=[%s] flags=%d,%d,%d,%d",
      c.tipobd, c.tipobd1, c.origen, printable(c.merko).c_str(), given.size(),
      printable(given).c_str(), o.sente.size(), printable(o.sente).c_str(), o.result.ok,
      o.result.error.c_str(), o.result.flags.con_prefijo, o.result.flags.hacer_as,
      o.result.flags.hacer_sql, o.result.flags.top);
}

bool no_rule_applies(const RewriteConfig& c) {
  return c.tipobd != 1 && c.tipobd != 4 && c.tipobd1 != 4 &&
         !(c.tipobd == 5 && (!c.merko.empty() || (c.origen != 1 && c.origen != 2)));
}

void check_rewrite(std::string_view header, std::string_view rest) {
  RewriteConfig config;
  config.tipobd = digit(header, 0);
  config.tipobd1 = digit(header, 1);
  config.origen = digit(header, 2);
  config.merko = header.size() > 4 ? std::string(header.substr(4)) : std::string();
  const std::string_view sqlserver_names = next_line(rest);
  const std::string_view db400_names = next_line(rest);
  const TableList sqlini = list_of(sqlserver_names), db400ini = list_of(db400_names);
  config.sqlini = sqlserver_names.empty() ? nullptr : &sqlini;
  config.db400ini = db400_names.empty() ? nullptr : &db400ini;
  std::string given(rest);
  if (int choice = digit(header, 3)) widen(given, choice);

  const Outcome first = run(config, given, false);
  const RewriteResult& r = first.result;
  auto seen = [&] { return describe(config, given, first); };
  if (given.size() > static_cast<size_t>(MAX_STATEMENT))
    PROPERTY(!r.ok, "too long, sent\n" + seen());
  if (r.ok) {
    PROPERTY(first.sente.size() <= static_cast<size_t>(MAX_STATEMENT),
             "grew past the limit\n" + seen());
  } else {
    PROPERTY(first.sente == given, "refused but changed\n" + seen());
    PROPERTY(r.flags.con_prefijo == 0 && r.flags.hacer_as == 0 && r.flags.hacer_sql == 0 &&
                 r.flags.top == 0,
             "refused with flags\n" + seen());
    PROPERTY(!r.error.empty(), "refused without a reason\n" + seen());
  }
  for (int flag : {r.flags.con_prefijo, r.flags.hacer_as, r.flags.hacer_sql})
    PROPERTY(flag == 0 || flag == 1, "flag not 0/1\n" + seen());
  if (no_rule_applies(config))
    PROPERTY(first.sente == given && (r.ok || given.size() > static_cast<size_t>(MAX_STATEMENT)),
             "rewritten for a product no rule is for\n" + seen());

  // Run again, now with a trace listener: nothing but the input decides.
  PROPERTY(run(config, given, true) == first, "not the same outcome when run again\n" + seen());
}

constexpr size_t MAX_REPLACED_TEXT = 65999;  // reemplaza's bound: the rewriting's buffer

void check_reemplaza(std::string_view header, std::string_view rest) {
  const int todas = digit(header, 1);
  const long long limite_wide = leading_number(header.substr(std::min<size_t>(2, header.size())));
  const int limite = static_cast<int>(std::clamp<long long>(limite_wide, -1000000, 1000000));
  const std::string patron(next_line(rest));
  const std::string reemplazo(next_line(rest));
  const std::string given(rest);
  std::string texto = given;
  const int n = reemplaza(patron, reemplazo, texto, limite, todas);
  auto seen = [&] {
    return strprintf("patron=[%s] reemplazo=[%s] limite=%d todas=%d n=%d\ngiven: %s\nnow:   %s",
                     printable(patron).c_str(), printable(reemplazo).c_str(), limite, todas, n,
                     printable(given).c_str(), printable(texto).c_str());
  };
  PROPERTY(n >= 0 && (todas == 1 || n <= 1), "replacement count\n" + seen());
  PROPERTY(static_cast<long long>(texto.size()) ==
               static_cast<long long>(given.size()) +
                   static_cast<long long>(n) * (static_cast<long long>(reemplazo.size()) -
                                                static_cast<long long>(patron.size())),
           "length does not match the count\n" + seen());
  if (n == 0) PROPERTY(texto == given, "nothing replaced, text changed\n" + seen());
  if (patron.empty()) PROPERTY(n == 0, "an empty pattern replaced something\n" + seen());
  if (n > 0 && todas == 1 && reemplazo.find(patron) == std::string::npos &&
      reemplazo.find(to_lower(patron)) == std::string::npos && limite == 0)
    PROPERTY((texto.find(patron) == std::string::npos &&
              texto.find(to_lower(patron)) == std::string::npos) ||
                 static_cast<size_t>(n) >= std::max<size_t>(given.size(), 66000) ||
                 texto.size() + reemplazo.size() - patron.size() >
                     std::max<size_t>(given.size(), MAX_REPLACED_TEXT),
             "todas 1 left an occurrence\n" + seen());
  // The text grows no further than the work buffer (or its own length, when longer).
  PROPERTY(texto.size() <= std::max<size_t>(given.size(), MAX_REPLACED_TEXT),
           "grew past the buffer\n" + seen());
}

}  // namespace
}  // namespace ketu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view header = ketu::next_line(input);
  if (!header.empty() && header[0] == 'R')
    ketu::check_reemplaza(header, input);
  else
    ketu::check_rewrite(header, input);
  return 0;
}
