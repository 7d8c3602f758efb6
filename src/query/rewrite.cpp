// The rewriting of a statement for the product that runs it, step by step in a fixed
// order, each step working on the result of the previous ones. All matching is plain
// substring matching on the statement text, case-sensitive unless a step searches
// both cases itself; there is no SQL parsing on purpose, so that a statement is
// rewritten exactly the same way on every product and release.
//
// The statement lives in a std::string, but the limits of the buffers it is sent from
// still hold: what is given and what is sent may not pass MAX_STATEMENT characters,
// and a text built from a name of the statement (a pattern or its replacement) never
// MAX_PATTERN. In between, a step may briefly make it longer (an alias added before
// the prefix goes), up to the size of the statement buffer. A statement that breaks a
// limit is refused whole and left as it was given; it is never cut into a different one.
#include "query/rewrite.h"

#include <algorithm>
#include <climits>
#include <cstdarg>

#include "db/cursor_table.h"
#include "platform/text.h"

namespace ketu {

namespace {

constexpr size_t npos = std::string::npos;

// The buffer reemplaza moves a tail through; also the bound on the repetitions of one
// call with todas 1, which no statement that fits its buffers can need more of.
constexpr size_t REPLACE_BUFFER = 66000;
// The statement buffer bounds every step between the statement given and the one sent.
constexpr size_t WORK_LIMIT = REPLACE_BUFFER - 1;

// The six places where the prefix mapping recognises the prefix, in order of preference.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// First occurrence of a at or after from, else of b.
size_t find_either(std::string_view text, std::string_view a, std::string_view b, size_t from = 0) {
  if (from > text.size()) return npos;
  size_t at = text.find(a, from);
  return at != npos ? at : text.find(b, from);
}

// The word at from: spaces skipped, then everything up to the next space or the end.
std::string word_at(std::string_view text, size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  size_t end = from;
  while (end < text.size() && text[end] != ' ') ++end;
  return std::string(text.substr(from, end - from));
}

// The value of the digits n starts with; 0 when it starts with anything else (a sign, a
// tab), so the row limit given to the AS/400 link is never negative.
int leading_digits(std::string_view n) {
  long long value = 0;
  for (char ch : n) {
    if (ch < '0' || ch > '9') break;
    value = std::min<long long>(value * 10 + (ch - '0'), INT_MAX);
  }
  return static_cast<int>(value);
}

struct ReplaceOutcome {
  int replaced = 0;
  bool too_long = false;  // a replacement would have made the text longer than max_size
};

// reemplaza, with the bound the caller's buffer puts on the text. A replacement that
// would pass max_size is not made, and the outcome says so.
ReplaceOutcome replace_bounded(std::string_view patron_in, std::string_view reemplazo_in,
                               std::string& texto, int limite, int todas, size_t max_size) {
  ReplaceOutcome out;
  if (patron_in.empty()) return out;  // an empty pattern occurs everywhere and ends nowhere
  // Own copies: a caller may pass a view into texto itself.
  const std::string patron(patron_in);
  const std::string reemplazo(reemplazo_in);
  const std::string lower = to_lower(patron);
  // A replacement holding its own pattern would be found again at once, forever.
  const bool reproduces = contains(reemplazo, patron) || contains(reemplazo, lower);
  const size_t max_repeats = std::max(texto.size(), REPLACE_BUFFER);
  // Each search starts where an occurrence can first be, so that repeating costs no
  // rescan of the text: none lies before the one just replaced, and a replacement can
  // only make one that overlaps it. The lower-case form is looked for only where patron
  // is not found, so an earlier occurrence of it may still wait before a replaced patron.
  size_t patron_from = 0, lower_from = 0;
  const size_t back = patron.size() - 1;
  for (;;) {
    size_t at = texto.find(patron, patron_from);
    const bool found_lower = at == npos;
    if (found_lower) at = texto.find(lower, lower_from);
    if (at == npos) break;
    if (limite != 0 && static_cast<long long>(at) > limite) break;
    if (texto.size() - patron.size() + reemplazo.size() > max_size) {
      out.too_long = true;
      break;
    }
    texto.replace(at, patron.size(), reemplazo);
    ++out.replaced;
    if (todas != 1 || reproduces || static_cast<size_t>(out.replaced) >= max_repeats) break;
    const size_t overlap = at > back ? at - back : 0;
    patron_from = overlap;
    lower_from = found_lower ? overlap : std::min(lower_from, overlap);
  }
  return out;
}

class Rewriter {
 public:
  Rewriter(const RewriteConfig& config, std::string& sente, int tipo_sente,
           std::string_view primera, const std::function<void(std::string_view)>& trace)
      : c_(config), s_(sente), tipo_sente_(tipo_sente), primera_(primera), trace_(trace) {}

  RewriteResult run();

 private:
  bool prefix_mapping();
  void prefix_removal();
  bool table_routing(const TableList& list, std::string_view marker, int& flag, bool cut_optimize);
  void prefix_detection();
  bool sqlserver_identity();
  bool as400_prefixed();
  bool db2_unprefixed();
  bool top_rule(bool prefixed);
  int from_clause_position(const char* first_format, const char* second_format,
                           const char* second_search_format);

  // One reemplaza within the statement's limit; false (and the refusal) when the
  // statement would grow past it.
  bool replace(std::string_view patron, std::string_view reemplazo, int limite, int todas,
               int times = 1);
  // A pattern or replacement built from a name: false (and the refusal) past MAX_PATTERN.
  bool fits_pattern(const std::string& text);
  bool refuse(std::string why);
  bool refuse_grown();

  // A trace line, formatted only when someone listens.
  void emit(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void emit_statement(const char* format) { emit(format, s_.c_str()); }

  const RewriteConfig& c_;
  std::string& s_;
  const int tipo_sente_;
  const std::string_view primera_;
  const std::function<void(std::string_view)>& trace_;
  RewriteResult result_;
  int hacer_ = 0;
  std::string saux_;  // the name prefix detection found, shown by its trace line
};

void Rewriter::emit(const char* format, ...) {
  if (!trace_) return;
  va_list args;
  va_start(args, format);
  std::string line = vstrprintf(format, args);
  va_end(args);
  trace_(line);
}

bool Rewriter::refuse(std::string why) {
  if (result_.ok) {
    result_.ok = false;
    result_.error = std::move(why);
  }
  return false;
}

bool Rewriter::refuse_grown() {
  return refuse(
      strprintf("Sentencia demasiado larga al reescribirla (maximo %d caracteres)", MAX_STATEMENT));
}

bool Rewriter::fits_pattern(const std::string& text) {
  if (text.size() <= MAX_PATTERN) return true;
  return refuse(
      strprintf("Nombre demasiado largo para reescribir la sentencia (%zu caracteres, maximo %zu)",
                text.size(), MAX_PATTERN));
}

bool Rewriter::replace(std::string_view patron, std::string_view reemplazo, int limite, int todas,
                       int times) {
  for (int i = 0; i < times; ++i) {
    if (replace_bounded(patron, reemplazo, s_, limite, todas, WORK_LIMIT).too_long)
      return refuse_grown();
  }
  return true;
}

// Every MERKO_ after a space, an equals sign or an opening parenthesis becomes the
// configured value; the first of the six places found is taken, by preference.
bool Rewriter::prefix_mapping() {
  const std::string& v = c_.merko;
  for (;;) {
    size_t at = npos;
    for (std::string_view place : kPrefixPlaces) {
      at = s_.find(place);
      if (at != npos) break;
    }
    if (at == npos) return true;
    if (refuse_prefix_value(v))
      return refuse(
          strprintf("Valor de MERKO_ rechazado: (%s) contiene su propio patron", v.c_str()));
    if (s_.size() - 6 + v.size() > WORK_LIMIT) return refuse_grown();
    // The character before the prefix stays; the six of MERKO_ give way to the value.
    s_.replace(at + 1, 6, v);
  }
}

void Rewriter::prefix_removal() {
  replace_bounded("MERKO_", "", s_, 0, 1, WORK_LIMIT);  // never grows
}

// Routing by a table list: the statement names one of its tables, or the catalogue
// marker (SYSCOLUMNS_SQL / SYSCOLUMNS_AS), whose suffix is blanked out.
bool Rewriter::table_routing(const TableList& list, std::string_view marker, int& flag,
                             bool cut_optimize) {
  const std::string u = to_upper(s_);
  bool matched = false;
  const int last = std::min<int>(list.last, static_cast<int>(list.entries.size()) - 1);
  for (int i = 0; i <= last && !matched; ++i) {
    const char* t = list.entries[i].c_str();
    std::string patterns[] = {tipo_sente_ == 0 ? strprintf("FROM %s", t) : std::string(),
                              strprintf("UPDATE %s", t), strprintf("INSERT INTO %s", t),
                              strprintf("DELETE FROM %s", t), strprintf("TRUNCATE TABLE %s", t)};
    for (const std::string& pattern : patterns) {
      if (pattern.empty()) continue;
      if (!fits_pattern(pattern)) return false;
      if (contains(u, pattern)) {
        matched = true;
        break;
      }
    }
  }
  size_t at = u.find(marker);
  if (at != npos) {
    const size_t suffix = marker.find('_');
    s_.replace(at + suffix, marker.size() - suffix, marker.size() - suffix, ' ');
    flag = 1;
  } else if (matched) {
    flag = 1;
  }
  if (cut_optimize && flag == 1) {
    size_t cut = u.find("OPTIMIZE FOR");
    if (cut != npos) s_.resize(cut);
  }
  return true;
}

// The table after UPDATE or FROM: a statement whose table carries no prefix is not
// given the prefixed treatment, even when a column or a subquery names a MERKO_ table.
void Rewriter::prefix_detection() {
  result_.flags.con_prefijo = 1;
  hacer_ = 1;
  size_t name_at = npos;
  size_t at = find_either(s_, "update ", "UPDATE ");
  if (at != npos) {
    name_at = at + 7;
  } else {
    at = find_either(s_, "from ", "FROM ");
    if (at != npos) {
      size_t later = find_either(s_, "from ", "FROM ", at + 5);
      name_at = (later != npos ? later : at) + 5;
    }
  }
  if (name_at != npos) {
    saux_ = word_at(s_, name_at);
    if (!contains(saux_, "MERKO_")) hacer_ = 0;
  }
}

// SQL Server names the identity column of the application's tables DAXIDENTI: in the
// select list it keeps the page's name through an alias. The placeholder QZWKKK keeps
// the search from finding its own output again.
bool Rewriter::sqlserver_identity() {
  size_t f = find_either(s_, "from ", "FROM ");
  if (f == npos) f = 0;
  emit("daxdb_exec. Posicion del from (%d)\n", static_cast<int>(f));
  for (;;) {
    size_t at = npos, length = 0;
    for (std::string_view word : {"daxidenti", "DAXIDENTI", "identi", "IDENTI"}) {
      at = s_.find(word);
      if (at != npos) {
        length = word.size();
        break;
      }
    }
    emit_statement("\nexec.02 (%s)\n");
    if (at == npos) break;
    std::string_view by = (f > 0 && at < f) ? "DAXQZWKKK as QZWKKK" : "DAXQZWKKK";
    if (s_.size() - length + by.size() > WORK_LIMIT) return refuse_grown();
    s_.replace(at, length, by);
  }
  for (size_t at = s_.find("QZWKKK"); at != npos; at = s_.find("QZWKKK", at))
    s_.replace(at, 6, "IDENTI");
  emit("daxdb_exec. Cambiado: %s \n", s_.c_str());
  return true;
}

// The offset of the FROM clause: the last of up to three " FROM " / " from " found one
// after another, each search starting five characters after the previous occurrence.
// -1 when the statement has none.
int Rewriter::from_clause_position(const char* first_format, const char* second_format,
                                   const char* second_search_format) {
  size_t first = find_either(s_, " FROM ", " from ");
  if (first == npos) return -1;
  emit(first_format, static_cast<int>(first + 5), s_.c_str() + first + 5);
  size_t second = find_either(s_, " FROM ", " from ", first + 5);
  if (second == npos) return static_cast<int>(first);
  if (second_search_format) emit(second_search_format, s_.c_str() + first + 5, s_.c_str() + second);
  emit(second_format, static_cast<int>(second + 5), s_.c_str() + second + 5);
  size_t third = find_either(s_, " FROM ", " from ", second + 5);
  return static_cast<int>(third != npos ? third : second);
}

// TOP n becomes a FETCH FIRST n ROWS only clause at the end, and n the row limit the
// AS/400 link is given. prefixed: called for a statement that had the prefix, which
// traces its steps in more detail.
bool Rewriter::top_rule(bool prefixed) {
  size_t at = find_either(s_, " TOP ", " top ");
  if (prefixed) emit_statement("\nexec.08 (%s)\n");
  if (at == npos) return true;
  size_t begin = at + 5;
  while (begin < s_.size() && s_[begin] == ' ') ++begin;
  size_t end = begin;
  while (end < s_.size() && s_[end] != ' ' && s_[end] != ',') ++end;
  const std::string n = s_.substr(begin, end - begin);
  const std::string fragment = s_.substr(at, end - at);
  const std::string fetch = strprintf(" FETCH FIRST %s ROWS only", n.c_str());
  if (!fits_pattern(fragment) || !fits_pattern(fetch)) return false;
  emit(prefixed ? "daxdb_exec. Encuentra TOP1 de (%s) cambio [%s]\n"
                : "daxdb_exec. Encuentra TOP2 de (%s) cambio [%s]\n",
       n.c_str(), fragment.c_str());
  if (!replace(fragment, "", 0, 0)) return false;
  if (s_.size() + fetch.size() > WORK_LIMIT) return refuse_grown();
  s_ += fetch;
  result_.flags.top = leading_digits(n);
  if (prefixed) emit_statement("\nexec.09 (%s)\n");
  return true;
}

// The AS/400 dialect for a prefixed statement: the identity column becomes the
// relative record number of its table, TOP a FETCH FIRST clause, + between strings ||,
// and the prefix, the table hints and != go.
bool Rewriter::as400_prefixed() {
  emit_statement("\nexec.04 (%s)\n");
  result_.flags.hacer_as = 1;
  size_t at = find_either(s_, "MERKO_", "merko_");
  if (at != npos) {
    emit_statement("\nexec.05 (%s)\n");
    hacer_ = 0;
    size_t end = at + 6;
    while (end < s_.size() && s_[end] != ' ' && s_[end] != '.' && s_[end] != ')') ++end;
    const std::string t = s_.substr(at + 6, end - at - 6);
    int limite =
        from_clause_position("exec.55 i=%d resto=(%s)\n", "exec.56 i=%d resto=(%s)\n", nullptr);
    if (limite < 0) {
      size_t where = find_either(s_, " WHERE ", " where ");
      limite = where != npos ? static_cast<int>(where) : 0;
    }
    if (t != "GLM03VW" && primera_ != "INSERT") {
      emit_statement("\nexec.06 (%s)\n");
      const char* n = t.c_str();
      const std::string rrn_alias = strprintf(" RRN(%s) as DAXIDENTI", n);
      const std::string rrn = strprintf(" RRN(%s)", n);
      const std::string qualified_blank = strprintf(" MERKO_%s.IDENTI", n);
      const std::string rrn_as_identi = strprintf(" RRN(%s) as IDENTI", n);
      const std::string qualified = strprintf("MERKO_%s.IDENTI", n);
      const std::string rrn_bare = strprintf("RRN(%s)", n);
      for (const std::string* p :
           {&rrn_alias, &rrn, &qualified_blank, &rrn_as_identi, &qualified, &rrn_bare})
        if (!fits_pattern(*p)) return false;
      if (!replace(" IDENTI", rrn_alias, limite, 0, 4)) return false;
      if (!replace(" IDENTI", rrn, 0, 0, 3)) return false;
      if (!replace(" DAXIDENTI", " IDENTI", 0, 0, 3)) return false;
      emit("\nrevisa: (%s) (%s)\n", qualified_blank.c_str(), rrn_as_identi.c_str());
      if (!replace(qualified_blank, rrn_as_identi, limite, 0)) return false;
      emit("\nrevisa: (%s) (%s)\n", qualified.c_str(), rrn_bare.c_str());
      if (!replace(qualified, rrn_bare, 0, 0)) return false;
    }
  }
  emit_statement("\nexec.07 (%s)\n");
  if (tipo_sente_ == 0 && !top_rule(true)) return false;
  static constexpr std::string_view kDialect[][2] = {
      {"+'", "||'"},  {"+ '", "||'"},   {"'+", "'||"},     {"' +", "'||"},
      {"MERKO_", ""}, {"(NOLOCK)", ""}, {"(UPDLOCK)", ""}, {"!=", "<>"}};
  for (const auto& [patron, reemplazo] : kDialect)
    if (!replace(patron, reemplazo, 0, 1)) return false;
  emit_statement("\nexec.10 (%s)\n");
  return true;
}

// The DB2 dialect for a statement without prefix that runs on the AS/400: the hints and
// != go, the identity column becomes the relative record number, TOP a FETCH FIRST
// clause. A statement that already speaks of RRN( is left its identity columns.
bool Rewriter::db2_unprefixed() {
  emit("tipobd=%d  hacer_sql=%d hacer_as=%d\n", c_.tipobd, result_.flags.hacer_sql,
       result_.flags.hacer_as);
  if (!((c_.tipobd == 4 && result_.flags.hacer_sql == 0) ||
        (c_.tipobd == 1 && result_.flags.hacer_as == 1)))
    return true;
  static constexpr std::string_view kHints[][2] = {
      {"(NOLOCK)", ""}, {"(UPDLOCK)", ""}, {"!=", "<>"}};
  for (const auto& [patron, reemplazo] : kHints)
    if (!replace(patron, reemplazo, 0, 1)) return false;
  if (!contains(s_, "RRN(")) {
    size_t identi = s_.find("IDENTI");
    if (identi != npos) {
      emit("dentro if. identi (%s)\n", s_.c_str() + identi);
      if ((contains(s_, " FROM ") || contains(s_, " from ")) &&
          (tipo_sente_ == 0 || tipo_sente_ == 3)) {
        int limite = from_clause_position("exec.65 i=%d resto=(%s)\n", "exec.67 i=%d resto=(%s)\n",
                                          "exec.66 resto=(%s) pdest1=(%s)\n");
        const std::string t = word_at(s_, static_cast<size_t>(limite) + 6);
        emit("daxdb_exec. buscar IDENTI1 (%s)\n", t.c_str());
        if (t != "GLM03VW") {
          const char* n = t.c_str();
          const std::string blank_qualified = strprintf(" %s.IDENTI", n);
          const std::string rrn_alias = strprintf(" RRN(%s) as DAXIDENTI", n);
          const std::string qualified = strprintf("%s.IDENTI", n);
          const std::string rrn_bare = strprintf("RRN(%s)", n);
          const std::string rrn = strprintf(" RRN(%s)", n);
          for (const std::string* p : {&blank_qualified, &rrn_alias, &qualified, &rrn_bare, &rrn})
            if (!fits_pattern(*p)) return false;
          if (!replace(blank_qualified, rrn_alias, limite, 0)) return false;
          if (!replace(qualified, rrn_bare, 0, 0)) return false;
          if (!replace(" IDENTI", rrn_alias, limite, 0, 4)) return false;
          if (!replace(" IDENTI", rrn, 0, 0, 3)) return false;
          if (!replace(" DAXIDENTI", " IDENTI", 0, 0, 3)) return false;
        }
      } else if (size_t update = find_either(s_, "UPDATE ", "update "); update != npos) {
        const std::string t = word_at(s_, update + 7);
        emit("daxdb_exec. buscar IDENTI2 (%s)\n", t.c_str());
        if (t != "GLM03VW") {
          const std::string rrn = strprintf(" RRN(%s)", t.c_str());
          if (!fits_pattern(rrn)) return false;
          if (!replace(" IDENTI", rrn, 0, 0, 2)) return false;
        }
      }
    }
    size_t dot = find_either(s_, ".IDENTI", ".identi");
    if (dot != npos) {
      size_t begin = dot;
      while (begin > 0 && s_[begin - 1] != ' ' && s_[begin - 1] != ',') --begin;
      const std::string q = s_.substr(begin, dot - begin);
      emit("daxdb_exec. revisa .identi saux=(%s)\n", q.c_str());
      const std::string upper = strprintf("%s.IDENTI", q.c_str());
      const std::string lower = strprintf("%s.identi", q.c_str());
      const std::string by = strprintf("rrn(%s) as IDENTI", q.c_str());
      if (!fits_pattern(upper) || !fits_pattern(lower) || !fits_pattern(by)) return false;
      if (!replace(upper, by, 0, 0) || !replace(lower, by, 0, 0)) return false;
    }
  }
  return tipo_sente_ != 0 || top_rule(false);
}

RewriteResult Rewriter::run() {
  if (s_.size() > MAX_STATEMENT) {
    refuse(strprintf("Sentencia demasiado larga (%zu caracteres, maximo %d)", s_.size(),
                     MAX_STATEMENT));
    return result_;
  }
  const std::string given = s_;
  auto done = [&]() {
    if (result_.ok && s_.size() > MAX_STATEMENT) refuse_grown();
    if (!result_.ok) {
      s_ = given;
      result_.flags = RewriteFlags{};
    }
    return result_;
  };
  const bool has_sqlini = c_.sqlini && !c_.sqlini->absent();
  const bool has_db400ini = c_.db400ini && !c_.db400ini->absent();
  RewriteFlags& flags = result_.flags;

  if ((c_.tipobd == 5 || c_.tipobd == 1) && !c_.merko.empty() && !prefix_mapping()) return done();
  if (c_.tipobd == 4 && has_sqlini) {
    prefix_removal();
    if (!table_routing(*c_.sqlini, "SYSCOLUMNS_SQL", flags.hacer_sql, true)) return done();
  }
  if (c_.tipobd == 1 && has_db400ini &&
      !table_routing(*c_.db400ini, "SYSCOLUMNS_AS", flags.hacer_as, false))
    return done();

  if (!contains(s_, "MERKO_")) {
    db2_unprefixed();
    return done();
  }
  prefix_detection();
  emit_statement("\nexec.01 (%s)\n");
  if (hacer_ == 1 && c_.tipobd == 1 && c_.tipobd1 != 4 && !sqlserver_identity()) return done();
  emit_statement("\nexec.03 (%s)\n");
  emit("daxdb_exec. hacer=%d hacer_as=%d, hacer_odbc=%d  saux=(%s) sente=(%s) \n", hacer_,
       flags.hacer_as, 1, saux_.c_str(), s_.c_str());
  const bool as400_dialect =
      c_.tipobd == 4 || (c_.tipobd == 5 && c_.origen != 1 && c_.origen != 2) || c_.tipobd1 == 4;
  if (hacer_ == 1 && flags.hacer_sql == 0 && as400_dialect && !as400_prefixed()) return done();
  if (c_.tipobd1 != 5) flags.con_prefijo = 0;
  return done();
}

}  // namespace

int classify_statement(std::string_view sente, std::string* primera) {
  const std::string first = to_upper(sente.substr(0, 6));
  if (primera) *primera = first;
  if (first == "SELECT") return 0;
  if (first == "UPDATE") return 2;
  if (first == "DELETE") return 3;
  return 1;
}

RewriteResult rewrite_statement(const RewriteConfig& config, std::string& sente, int tipo_sente,
                                std::string_view primera,
                                const std::function<void(std::string_view)>& trace) {
  return Rewriter(config, sente, tipo_sente, primera, trace).run();
}

int reemplaza(std::string_view patron, std::string_view reemplazo, std::string& texto, int limite,
              int todas) {
  // As the rewriting's own replacements, never past the work buffer (or the text's own
  // length when that is longer).
  return replace_bounded(patron, reemplazo, texto, limite, todas,
                         std::max(texto.size(), WORK_LIMIT))
      .replaced;
}


}  // namespace ketu
