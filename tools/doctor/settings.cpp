// entorno.ini line by line, the settings in force for each product start-up opens,
// and the table lists.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/as400/link.h"
#include "db/database_name.h"
#include "db/odbc/layer.h"
#include "db/oracle/oci/logon_settings.h"
#include "db/routing.h"
#include "db/sqlserver/sqlserver.h"
#include "platform/environment.h"
#include "query/rewrite.h"
#include "session/scramble.h"

#include "doctor/doctor.h"

namespace doctor {

// Tells who reads a setting. check_entorno_line uses it to explain why a correctly written line in
// entorno.ini still has no effect; this_build draws no such message.
enum class ReadBy {
  this_build,
  later_layer,  // a product layer that is not available yet
  slot_ini,     // a session's INI file (config/daxbase.ini...), never the environment
};
// One row of the table below. The default for read_by lets a row give a name alone, so just the
// exceptions need a second value.
struct KnownSetting {
  const char* name;
  ReadBy read_by = ReadBy::this_build;
};
// The names the entorno.ini checks can recognise. The table drives hints and nothing else: a name
// left out of it is still shown and checked for its columns, but gets no advice on upper case, on
// who reads it, or on being too long for the name columns.
constexpr KnownSetting kSettings[] = {
    {"WWW_ROOT"},
    {"WWW_TEST"},
    {"MERKO_"},
    {"WWW_TIPOBD"},
    {"WWW_TIPOBD1"},
    {"WWW_ORIGEN"},
    {"WWW_TIPO_ODBC"},
    {"WWW_CERRARCUR"},
    {"WWW_RENE"},
    {"WWW_GLOBAL"},
    {"WWW_GLOBAL1"},
    {"WWW_EBCDIC"},
    {"WWW_CURSOR"},
    {"WWW_ISOLATION"},
    {"WWW_ANSITOOEM"},
    {"WWW_DATEFORMAT"},
    {"WWW_DSN"},
    {"WWW_DSNE"},
    {"WWW_PASSWDE"},
    {"WWW_SERVIDOR"},
    {"WWW_NOMBREBD"},
    {"WWW_USERBD"},
    {"WWW_PASSWD"},
    {"WWW_MAXPROCS"},
    {"KETU_TDS_TIMEOUT"},
    {"WWW_DESARROLLO"},
    {"FREETDSCONF"},  // read by FreeTDS itself when a connection is opened
    {"WWW_ORA_NLS"},
    {"DAXINI"},
    {"DAXPERFIL"},
    {"KETU_LOADER_MASK"},
    {"KETU_PASSWORD_MASK"},
    {"KETU_SCRAMBLE_PLAIN"},
    {"KETU_SCRAMBLE_CODED"},
    {"WWW_IWINDOWS"},
    {"WWW_IDOMAIN"},
    {"ADMIN"},
    {"KETU_SLOT_IDLE_SECONDS"},
    {"KETU_SESSION_BINDING"},
    {"KETU_STATEMENT_CACHE"},
    {"WWW_ENCRIP_BD", ReadBy::slot_ini},
    {"WWW_ENCRIP_PASS", ReadBy::slot_ini},
    {"WWW_TNS", ReadBy::later_layer},
    {"WWW_EXSYSTEM"},
    // The AS/400 link.
    {"WWW_SERVAS"},
    {"WWW_SERVPORT"},
    {"WWW_MULTIAS"},
    {"WWW_COMPRI"},
    {"WWW_LIBL"},
    {"WWW_BUFSIZE"},
    {"WWW_THTIMEOUT"},
    {"WWW_LANG"},
    {"KETU_LINK_SHIFT"},
    {"KETU_LINK_TIMEOUT"},
    // Read by deploy/status.php, not by the module.
    {"KETU_STATUS_ALLOW"},
    {"KETU_STATUS_PROBE"},
};

// The comparison is exact, case included; check_entorno_line relies on that when it looks up the
// upper-cased form of a name separately. The pointer refers to the constant table and stays valid
// for the whole run.
const KnownSetting* known_setting(std::string_view name) {
  for (const KnownSetting& s : kSettings)
    if (name == s.name) return &s;
  return nullptr;
}

// ---- entorno.ini -------------------------------------------------------------------

// The visible name of an entorno line: its first word, so that text that slid into the
// name columns (a value placed too early, or after '=') is never printed.
std::string first_word(std::string_view field) {
  // Without a separator, end is npos and substr returns the whole field. A field that begins with
  // a blank, tab or '=' gives an empty word, which the callers use as a sign that no name starts
  // in column 1.
  size_t end = field.find_first_of(" \t=");
  return std::string(field.substr(0, end));
}

// Tests the ASCII range directly, so the answer does not depend on the locale and bytes outside
// ASCII never count.
bool has_lower_case(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// What was wrong with one line, if anything; the caller has printed the line.
void check_entorno_line(Report& r, int number, std::string_view line,
                        std::map<std::string, int>& defined) {
  // The column checks work on the trimmed text, while parse_entorno_line gets the line as it was,
  // so that var is what the module itself would make of it. Each message below then uses var to
  // say whether the faulty line still defines something.
  const std::string_view text = ketu::trim_right_blanks(line);
  const std::string_view field = text.substr(0, ketu::ENTORNO_NAME_COLUMNS);
  const std::string word = first_word(field);
  const std::string at = strprintf("line %d", number);
  const auto var = ketu::parse_entorno_line(line);

  if (text.find('\t') != std::string_view::npos)
    r.say(L::warning,
          at + " (" + word +
              "): holds a tab; tabs are not blanks: the name is columns 1-18 exactly as "
              "written and the value starts at column 19, so pad with blanks" +
              (var ? "; as written it defines a variable whose name holds the tab and what "
                     "follows it"
                   : "; as written the line defines nothing"));

  // The search covers the name columns alone: an '=' from column 19 on belongs to the value and is
  // no mistake.
  if (field.find('=') != std::string_view::npos)
    r.say(L::warning, at + " (" + word +
                          "): '=' does not separate name and value: the name is columns 1-18 "
                          "and the value starts at column 19");

  // Once the padding is trimmed, a blank still inside the name columns means the value began too
  // early. For WWW_TEST 0 with a single blank, inner_blank is 8, the next non-blank is at index 9,
  // and the message says column 10. With proper padding the value lies outside field, and no inner
  // blank is found.
  const std::string_view name_field = ketu::trim_right_blanks(field);
  const size_t inner_blank = name_field.find(' ');
  if (inner_blank != std::string_view::npos && !word.empty()) {
    r.say(L::warning,
          strprintf(
              "%s (%s): the value starts at column %d, before column 19; columns 1-18 "
              "are the name, so this line %s",
              at.c_str(), word.c_str(),
              static_cast<int>(name_field.find_first_not_of(' ', inner_blank)) + 1,
              var ? "defines a variable whose name holds part of the value" : "defines nothing"));
  } else if (word.empty() && !text.empty()) {
    // A leading blank also counts as an inner one, at index 0, but the empty word keeps such a
    // line out of the branch above and brings it here.
    r.say(L::warning, at + ": starts with a blank: the name must start in column 1" +
                          (var ? "; as written it defines a variable whose name starts with "
                                 "a blank"
                               : "; the line defines nothing"));
  } else if (text.size() > ketu::ENTORNO_NAME_COLUMNS && text[ketu::ENTORNO_NAME_COLUMNS] == ' ' &&
             var) {
    // Index 18 is column 19. This is a warning about the value and not about the name, so it needs
    // a line that does define a variable.
    r.say(L::warning,
          strprintf("%s (%s): the value starts after column 19; the blanks before it are part "
                    "of the value",
                    at.c_str(), word.c_str()));
  }

  // A setting name the 18 columns cut short, e.g. KETU_SCRAMBLE_PLAIN.
  if (text.size() >= ketu::ENTORNO_NAME_COLUMNS && inner_blank == std::string_view::npos)
    for (const KnownSetting& s : kSettings)
      if (std::strlen(s.name) > ketu::ENTORNO_NAME_COLUMNS &&
          std::string_view(s.name).starts_with(field))
        r.say(L::warning, strprintf("%s: %s is longer than the 18 name columns; it cannot be "
                                    "set in entorno.ini, only in the server's environment",
                                    at.c_str(), s.name));

  // The note is for a line that holds just a name. Lines with an inner blank, a tab or '=' have
  // already been told above that they define nothing, and would otherwise be told twice.
  if (!var) {
    if (!word.empty() && inner_blank == std::string_view::npos &&
        text.find_first_of("\t=") == std::string_view::npos)
      r.say(L::note, at + " (" + word + "): has no value from column 19: it defines nothing");
    return;
  }
  // A name such as www_test is reported because its upper-cased form is in the table. A mixed-case
  // name the table does not know passes without a word, since it may be a variable meant for
  // something else.
  const std::string upper = ketu::to_upper(var->name);
  if (var->name != upper && known_setting(upper))
    r.say(L::warning,
          at + ": names are case-sensitive: the module reads " + upper + ", not " + var->name);
  if (var->name == "WWW_ROOT")
    r.say(L::warning, at + ": WWW_ROOT has no effect here: the root is read before "
                           "entorno.ini, from the server's environment");
  // The lookup uses the name exactly as written, so a wrongly cased name gets the hint above and
  // not this one.
  if (const KnownSetting* s = known_setting(var->name); s && s->read_by == ReadBy::later_layer)
    r.say(L::note, at + ": " + var->name + " is read by a product layer not available yet");
  else if (s && s->read_by == ReadBy::slot_ini)
    r.say(L::warning, at + ": " + var->name +
                          " has no effect here: it is read from the session's INI file "
                          "(config/daxbase.ini, or the one DAXINI/DAXPERFIL name)");
  if (auto earlier = defined.find(var->name); earlier != defined.end())
    r.say(L::note, strprintf("%s: %s again: replaces the value of line %d", at.c_str(),
                             var->name.c_str(), earlier->second));
  defined[var->name] = number;
}

// Checks the file's permissions first and then goes through its lines once, printing each line
// and, right below it, what is wrong with it. The caller decides holds_password, which affects the
// permission check alone.
void check_entorno(Report& r, const ketu::Process& p, bool holds_password) {
  const std::string path = ketu::config_path(p, "entorno.ini");
  r.section("entorno.ini (" + path + ")");
  struct stat st;
  // A failed stat just skips the permission checks; a file that cannot be read is reported after
  // the loop. Write access for everybody is tested first and hides the milder message about
  // reading.
  if (::stat(path.c_str(), &st) == 0) {
    if (st.st_mode & S_IWOTH)
      r.say(L::warning, "entorno.ini is writable by every user (mode " + mode_text(st.st_mode) +
                            "): anyone could change the site's settings");
    else if (holds_password && (st.st_mode & S_IROTH))
      r.say(L::warning, "entorno.ini holds a password and is readable by every user (mode " +
                            mode_text(st.st_mode) +
                            "): make it readable by the web server's group alone (chmod 0640)");
  }
  std::map<std::string, int> defined;
  int number = 0;
  const bool opened = ketu::for_each_config_line(path, [&](std::string_view line) {
    // Counted before comments and empty lines are skipped, so that those lines count too in the
    // numbers shown. The callback returns true on every path, because the whole file is to be
    // checked.
    ++number;
    const std::string_view text = ketu::trim_right_blanks(line);
    if (text.empty() || text[0] == '#' || text[0] == '$') return true;
    const auto var = ketu::parse_entorno_line(line);
    const std::string word = first_word(text.substr(0, ketu::ENTORNO_NAME_COLUMNS));
    if (var) {
      // As the process trace shows it: a name that holds part of its value gives way at
      // the blank, tab or '=' and the rest is masked by the name before it.
      const ketu::ShownVariable shown = ketu::shown_variable(var->name, var->value);
      // A name is printed bare if shown_variable left it as it was and it holds no separator.
      // Otherwise it goes through shown_text, whose quotes and <TAB> make stray characters
      // visible; the dots mark a name that was cut short.
      const bool clean =
          shown.name == var->name && shown.name.find_first_of(" \t=") == std::string::npos;
      const bool cut = shown.name.size() < var->name.size();
      r.show(strprintf("line %-4d %s%s = %s", number,
                       clean ? shown.name.c_str() : shown_text(shown.name).c_str(),
                       cut ? "..." : "", shown_text(shown.value).c_str()));
    } else if (word.size() == text.size())
      r.show(strprintf("line %-4d %s (no value)", number, word.c_str()));
    else
      r.show(strprintf("line %-4d %s ... (not shown, see below)", number, word.c_str()));
    // Called for lines that define nothing too, since those need an explanation most. It must
    // follow the show calls, because its messages refer to the line just printed.
    check_entorno_line(r, number, line, defined);
    return true;
  });
  if (!opened)
    r.say(L::warning, path +
                          " cannot be read: start-up goes on with the server's environment and "
                          "the trace level stays 1 (full trace), so every page writes traces "
                          "under tmp/");
}

// ---- settings ----------------------------------------------------------------------

const char* product_name(int code) {
  // The index is the product code, so the order of the names must follow the codes: 4 gives AS400.
  // A new name also needs the upper bound below raised, as codes outside 0 to 9 give "?".
  static const char* const names[] = {"none",        "SQLSERVER",  "ORACLE",   "MYSQL",
                                      "AS400",       "ODBC",       "ODBC_DB2", "ODBC_PROGRESS",
                                      "ODBC_ACCESS", "ODBC_ORACLE"};
  return code >= 0 && code <= 9 ? names[code] : "?";
}

// A product name setting as the module compares it: exact and upper case.
void check_product_name(Report& r, const char* setting, bool only_as400) {
  // Unset and empty are treated alike and pass in silence here; check_settings and
  // check_odbc_source report a missing product themselves.
  const std::string value = ketu::env_get(setting);
  if (value.empty()) return;
  const auto code = ketu::tipo_code(value);
  // In this mode the value has to be one of two spellings, so a valid product name such as ORACLE
  // is still warned about.
  if (only_as400) {
    if (value != "AS400" && value != "DB400")
      r.say(L::warning, std::string(setting) + " is " + shown_text(value) +
                            ": only AS400 or DB400 (exact, upper case) have an effect");
    return;
  }
  if (code) return;
  // The value is tried again without its outer blanks and in upper case, just to offer a
  // suggestion: oracle with a blank before it leads to "write ORACLE". The value in force is not
  // changed. For text that is all blanks, the erase below removes whatever is left.
  std::string trimmed(ketu::trim_right_blanks(value));
  trimmed.erase(0, trimmed.find_first_not_of(' ') == std::string::npos
                       ? trimmed.size()
                       : trimmed.find_first_not_of(' '));
  const auto near = ketu::tipo_code(ketu::to_upper(trimmed));
  r.say(L::warning, std::string(setting) + " is " + shown_text(value) +
                        ", which names no product: names are compared exactly, in upper case, "
                        "so it counts as SQLSERVER (1)" +
                        (near ? std::string("; write ") + product_name(*near) : ""));
}

// What WWW_ORIGEN, the product behind an ODBC source, makes of every cursor and of the
// statements that name MERKO_ tables.
void check_odbc_source(Report& r, const ketu::Settings& s) {
  r.say(L::ok, strprintf("product behind the ODBC source: %s (%d) (WWW_ORIGEN)",
                         product_name(s.origen), s.origen));
  // The environment is asked, and not s.origen, because an unset WWW_ORIGEN and an explicit
  // SQLSERVER give the same code and just the first deserves the warning.
  if (ketu::env_get("WWW_ORIGEN").empty())
    r.say(L::warning,
          "WWW_ORIGEN is not set, so the source counts as SQL Server: every new cursor sends "
          "\"set dateformat\" (and \"use\" when WWW_NOMBREBD is set), which fail into "
          "sql.log on any other product; set WWW_ORIGEN to the product behind the source "
          "(ODBC for SQLite, PostgreSQL and the like), or to SQLSERVER if it is one");
  // The rest is about the AS/400 rewriting of MERKO_ statements, which is not reported for these
  // two products.
  if (s.origen == ketu::SQLSERVER || s.origen == ketu::ORACLE) return;
  const std::string merko = ketu::env_get("MERKO_");
  // An accepted prefix settles the matter. A refused one counts as no mapping, because statements
  // then keep MERKO_, so the check goes on as if it were unset.
  if (!merko.empty() && !ketu::refuse_prefix_value(merko)) return;
  // The AS/400 dialect is what a DB2 source speaks; anywhere else it breaks statements.
  const bool db2 = s.origen == ketu::ODBC_DB2 || s.origen == ketu::DB400;
  r.say(db2 ? L::note : L::warning,
        strprintf("WWW_ORIGEN %s without a MERKO_ mapping: statements that name a MERKO_ "
                  "table are rewritten in the AS/400 dialect (TOP n becomes FETCH FIRST n "
                  "ROWS only, IDENTI becomes RRN(table), + between strings ||, MERKO_ is "
                  "dropped)%s",
                  product_name(s.origen),
                  db2 ? ""
                      : "; set MERKO_ to the prefix the tables have here (main. on "
                        "SQLite, the schema and a dot elsewhere); build/ketu-rewrite "
                        "shows what a statement becomes"));
}

// How FreeTDS finds the server WWW_SERVIDOR names.
std::string server_text(const std::string& servidor) {
  // A colon marks host:port and ends the matter before any configuration file is considered.
  if (servidor.find(':') != std::string::npos) return "host:port, taken as it is";
  const std::string conf = ketu::env_get("FREETDSCONF");
  return "a name FreeTDS looks up as [" + servidor + "] in " +
         (conf.empty() ? std::string("~/.freetds.conf, then /etc/freetds/freetds.conf")
                       : conf + " (FREETDSCONF)") +
         ", else takes as an address or host name on its default port";
}

// The SQL Server login of start-up, read as the layer reads it.
// The Oracle logon's settings, as Abrir_bd reads them.
void check_oracle(Report& r) {
  // The '=' in WWW_TNS decides how it is read: without one it is a data source name and is shown
  // as it is, with one it is a whole connection string and is masked first, since such a string
  // can carry a password.
  const ketu::OracleLogon l = ketu::oracle_logon_settings();
  if (l.tns.empty())
    r.say(L::error,
          "WWW_TNS is empty while the product is Oracle: the logon names no data source, so "
          "every worker ends at start-up (\"Abrir_bd. Conexion ORACLE incorrecta.\"); set it to "
          "the data source of the Oracle ODBC driver, or to a whole connection string");
  else if (l.tns.find('=') == std::string::npos)
    r.say(L::ok, "data source " + shown_text(l.tns) +
                     " (WWW_TNS): the logon connects to DSN=" + shown_text(l.tns));
  else
    r.say(L::ok, "connection string (WWW_TNS): " + shown_text(ketu::mask_connection_string(l.tns)));
  if (l.user.empty())
    r.say(L::warning, "WWW_NOMBREBD is empty: the logon gives the driver no user (UID=)");
  else
    r.say(L::ok, "user " + shown_text(l.user) + " (WWW_NOMBREBD)" +
                     (l.password.empty() ? ", no password (WWW_PASSWD empty)"
                                         : ", password from WWW_PASSWD"));
  const std::string nls = ketu::env_get("WWW_ORA_NLS");
  if (!nls.empty())
    r.say(L::note, "every cursor opening also sends " + shown_text(nls) + " (WWW_ORA_NLS)");
  if (ketu::leading_number(ketu::env_get("WWW_DESARROLLO")) == 1)
    r.say(L::warning,
          "WWW_DESARROLLO 1: every failed Oracle call is printed into the page with its "
          "statement; development only");
  if (!ketu::env_get("WWW_ANSITOOEM").empty() && ketu::env_get("WWW_ANSITOOEM")[0] == '1')
    r.say(L::note, "WWW_ANSITOOEM 1: fetched values are turned into code page 850");
}

void check_sqlserver(Report& r, const ketu::Settings& s) {
  const ketu::SqlServerLogin l = ketu::sqlserver_login_settings();
  // The suffix tells a reader who never chose SQL Server why its settings are being asked for:
  // either WWW_TIPOBD is unset, or its text names no product. For a valid product name it stays
  // empty.
  const char* by_default = ketu::env_get("WWW_TIPOBD").empty() ? " (WWW_TIPOBD unset)"
                           : ketu::tipo_code(ketu::env_get("WWW_TIPOBD"))
                               ? ""
                               : " (WWW_TIPOBD names no product)";
  // The order matters: an empty name gets its own message, then a name for which no statement can
  // be built. The last branch can therefore dereference the result of use_database_statement,
  // which the second one has just found to hold a value.
  if (l.nombrebd.empty())
    r.say(L::error,
          strprintf("WWW_NOMBREBD is empty while the product is SQL Server%s: every PHP process "
                    "that loads the module ends at start-up with exit status 1 (\"abrir_bd_sql. "
                    "Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.\"); set WWW_NOMBREBD to "
                    "the database, or WWW_TIPOBD to the product the site uses",
                    by_default));
  else if (!ketu::use_database_statement(l.nombrebd))
    r.say(L::error, "WWW_NOMBREBD " + shown_text(l.nombrebd) +
                        " can be no SQL Server name (over 128 characters, or a control "
                        "character): start-up ends every process");
  else
    r.say(L::ok, "database " + shown_text(l.nombrebd) + " (WWW_NOMBREBD), sent as \"" +
                     *ketu::use_database_statement(l.nombrebd) + "\"");
  const std::string timeout = ketu::env_get("KETU_TDS_TIMEOUT");
  const int seconds = ketu::tds_timeout_seconds();
  // A default in force has two possible causes: the setting asked for it, or its text was not
  // usable. Comparing the text's own number tells them apart: 120 is accepted as a choice, while
  // abc, which leaves 120 in force without naming it, is warned about.
  if (!timeout.empty() && seconds == ketu::DEFAULT_TDS_TIMEOUT &&
      ketu::leading_number(timeout) != ketu::DEFAULT_TDS_TIMEOUT)
    r.say(L::warning, "KETU_TDS_TIMEOUT " + shown_text(timeout) +
                          " is not a number of seconds: the default, 120, holds");
  else if (seconds == 0)
    r.say(L::warning,
          "KETU_TDS_TIMEOUT 0: the module sets no time-out; unless freetds.conf sets "
          "\"timeout\" and \"connect timeout\", a silent server holds a worker for ever");
  else
    r.say(L::ok, strprintf("a login or a wait for the server ends after %d s (KETU_TDS_TIMEOUT)",
                           seconds));
  if (l.servidor.empty())
    r.say(L::warning,
          "WWW_SERVIDOR is empty: dbopen is given no server name, so FreeTDS "
          "falls back on its own default; name the server or host:port");
  else
    r.say(L::ok,
          "server " + shown_text(l.servidor) + " (WWW_SERVIDOR): " + server_text(l.servidor));
  // These two record just whether a password is set, and no password is printed. The scrambled one
  // is tested first in the text below, because it wins when both are set.
  const bool scrambled = !ketu::env_get("WWW_PASSWDE").empty();
  const bool plain = !ketu::env_get("WWW_PASSWD").empty();
  r.say(L::ok, "login " + shown_text(l.user) +
                   (ketu::env_get("WWW_USERBD").empty() ? " (WWW_USERBD unset: the default)"
                                                        : " (WWW_USERBD)") +
                   (scrambled ? ", password from WWW_PASSWDE (unscrambled)"
                    : plain   ? ", password from WWW_PASSWD"
                              : ", no password"));
  if (scrambled && plain)
    r.say(L::note, "WWW_PASSWDE and WWW_PASSWD are both set: WWW_PASSWDE is used");
  const std::string maxprocs = ketu::env_get("WWW_MAXPROCS");
  // The same test as for the time-out: 1000 in force, though the text does not say 1000, means the
  // setting was not used.
  if (!maxprocs.empty() && l.maxprocs == 1000 && ketu::leading_number(maxprocs) != 1000)
    r.say(L::warning, "WWW_MAXPROCS " + shown_text(maxprocs) +
                          " is not a number from 1 to 1000000: the process opens at most 1000 "
                          "connections");
  if (ketu::leading_number(ketu::env_get("WWW_DESARROLLO")) == 1)
    r.say(L::warning,
          "WWW_DESARROLLO 1: every server message is also printed into the page, "
          "with the statement that caused it; leave it unset in production");
  if (s.ansitooem)
    r.say(L::note, "WWW_ANSITOOEM 1: values are turned from Windows-1252 into code page 850");
}

// ---- the AS/400 link ---------------------------------------------------------------

// A whole number with nothing after it, as a setting the link reads is best written.
bool plain_number(std::string_view text) {
  // Signs, blanks and units all make the answer false, and so does an empty text; callers that
  // accept an unset value have to test for that first.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The link's settings as a session reads them when it first opens its connection.
void check_link(Report& r, const ketu::Process& p) {
  // Reports the listener, then the ports, the slots, the translation, the shift and the time-outs.
  // Nothing is connected here: the messages follow from the settings alone, and an error in one
  // does not stop the checks after it.
  const ketu::Settings& s = p.settings;
  const std::string servas = ketu::env_get("WWW_SERVAS");
  const std::string servport = ketu::env_get("WWW_SERVPORT");
  const long long base = ketu::leading_number(servport);
  const bool multias = ketu::leading_number(ketu::env_get("WWW_MULTIAS")) != 0;
  if (servas.empty())
    r.say(L::error,
          "WWW_SERVAS is empty: no session can open its link to the AS/400, so no "
          "statement over it runs");
  else
    r.say(L::ok, "the AS/400 listener is " + shown_text(servas) + " (WWW_SERVAS)");
  // The range is tested before the port mode, because both modes build on this number. An unusable
  // base port thus gives one error and no port arithmetic.
  if (base < 1 || base > 65535) {
    r.say(L::error, "WWW_SERVPORT " + shown_text(servport) +
                        " is not a port (1-65535): no session can open its link");
  } else if (multias) {
    r.say(L::ok, strprintf("each session asks the listener on port %lld for its port "
                           "(WWW_MULTIAS)",
                           base));
  } else {
    // Slot N uses base + N - 1, so the last port is base plus the slot count less 1, with the
    // count capped at what the link serves. Base 8000 with 40 slots ends at 8039; base 65530 with
    // 10 slots would need 65539, past the last port number.
    const long long last = base + std::min(s.nglobal, ketu::MSLOT400 - 1) - 1;
    r.say(last > 65535 ? L::error : L::ok,
          strprintf("session slot N connects to port %lld + N - 1 (WWW_SERVPORT; WWW_MULTIAS "
                    "unset or 0)%s",
                    base,
                    last > 65535 ? ": the last slots' ports pass 65535 and never connect" : ""));
  }
  // Slots beyond the link's range are left out of the port calculation above, so they get a
  // message of their own.
  if (s.nglobal > ketu::MSLOT400 - 1)
    r.say(L::warning,
          strprintf("%d session slots (WWW_GLOBAL), but the link serves slots 1 to %d: statements "
                    "of sessions in later slots answer -9998 \"Sesion (N) fuera del enlace con el "
                    "ISERIES\"; set WWW_GLOBAL to %d or less",
                    s.nglobal, ketu::MSLOT400 - 1, ketu::MSLOT400 - 1));
  const std::string lang = ketu::env_get("WWW_LANG");
  const std::string table = ketu::config_path(p, "ebcdic." + lang);
  r.say(L::ok,
        strprintf(
            "%s (WWW_EBCDIC %d); translation file %s%s",
            s.ebcdic == 1 ? "frames are translated to and from EBCDIC"
                          : "frames are sent untranslated",
            s.ebcdic, table.c_str(),
            access(table.c_str(), R_OK) == 0 ? "" : " not found: the built-in tables are used"));

  const std::string shift = ketu::env_get("KETU_LINK_SHIFT");
  const unsigned char byte = ketu::byte_setting("KETU_LINK_SHIFT", ketu::DEFAULT_LINK_SHIFT);
  // byte_setting returns its second argument when the text is not usable, so asking with two
  // different fallbacks exposes that case. A text of 0 gives 0 both times and 1 gives 1 both
  // times, but zz gives 0 and then 1, and just this pair means the setting was ignored.
  if (!shift.empty() && ketu::byte_setting("KETU_LINK_SHIFT", 0) == 0 &&
      ketu::byte_setting("KETU_LINK_SHIFT", 1) == 1)
    r.say(L::warning,
          "KETU_LINK_SHIFT " + shown_text(shift) +
              " is not a byte (0-255, decimal or 0x..): the built-in shift 0x2B is used");
  else
    r.say(L::ok, strprintf("byte shift 0x%02X for compressed frames (KETU_LINK_SHIFT%s)", byte,
                           shift.empty() ? " unset: the built-in value" : ""));

  const std::string timeout = ketu::env_get("KETU_LINK_TIMEOUT");
  const long long seconds = ketu::leading_number(timeout);
  // Zero stands for no limit here. A value of 100000 is cut to 86400, one day, and -5 becomes 0;
  // the warning below then states this effect and not the number that was written.
  const long long used = seconds > 0 ? std::min<long long>(seconds, 86400) : 0;
  const std::string effect =
      used > 0 ? strprintf("a reply not there within %lld s closes the link", used)
               : std::string("replies are awaited without limit");
  if (timeout.empty())
    r.say(L::note, "KETU_LINK_TIMEOUT unset: " + effect +
                       " (a listener that stops answering holds the page)");
  else if (!plain_number(timeout) || seconds < 1 || seconds > 86400)
    r.say(L::warning, "KETU_LINK_TIMEOUT " + shown_text(timeout) +
                          " is not a whole number of seconds from 1 to 86400: " + effect);
  else
    r.say(L::ok, effect + " (KETU_LINK_TIMEOUT)");

  // Numbers the link reads like atoi: a value with anything else in it is not what it looks.
  auto warn_not_number = [&](const char* name, long long max, const char* before,
                             const char* after) {
    const std::string text = ketu::env_get(name);
    if (text.empty() || plain_number(text)) return;
    // This works out what remains of a badly written number, so the message can name it: 8k for
    // WWW_BUFSIZE yields 8, and the warning says batches of 8 bytes. The clamp keeps the figure
    // between 0 and max.
    const long long used = std::clamp<long long>(ketu::leading_number(text), 0, max);
    r.say(L::warning, std::string(name) + " " + shown_text(text) + " is not a number: " + before +
                          std::to_string(used) + after);
  };
  warn_not_number("WWW_BUFSIZE", 99999, "the listener is asked for batches of ", " bytes");
  warn_not_number("WWW_THTIMEOUT", 60000, "daxdb_ping pauses ",
                  " ms when the slot's link state is not 0");
  r.say(L::note,
        "documents over the link are not in this build: the document functions answer \"1\" "
        "(\"Ninguna conexion puede ...\") for tables kept on the AS/400");
}

// Declared here because check_settings, which calls it last, stands before its definition.
void check_status_page(Report& r);

// Goes from the trace level to the products, then runs the detailed check of each product that
// start-up opens, and ends with sessions, cursors and the remaining settings. Values come from
// p.settings where the effect counts, and from the environment where the message must quote what
// was written or tell unset from unusable.
void check_settings(Report& r, const ketu::Process& p, bool entorno_read) {
  const ketu::Settings& s = p.settings;
  r.section("Settings in force");
  const int level = p.io_test();
  r.say(level == 0 ? L::ok : L::warning,
        strprintf("trace level %d (WWW_TEST %s)%s", level,
                  shown_text(ketu::env_get("WWW_TEST")).c_str(),
                  level == 1   ? ": full trace; every call writes under tmp/; use 0 in production"
                  : level == 2 ? ": a session log per session under tmp/; use 0 in production"
                               : ""));
  if (!entorno_read) r.say(L::note, "without entorno.ini the level stays 1");

  // Spelling is checked before the products are reported, so a name that fell back to SQLSERVER is
  // explained before the reader meets SQLSERVER as the product in force.
  check_product_name(r, "WWW_TIPOBD", false);
  check_product_name(r, "WWW_ORIGEN", false);
  check_product_name(r, "WWW_TIPOBD1", true);
  if (ketu::env_get("WWW_TIPOBD").empty())
    r.say(L::warning,
          "WWW_TIPOBD is not set: the product is SQLSERVER (1), which logs in at start-up");
  // This list has to agree with the products named in the error text below. A product outside it
  // is reported, but the remaining checks still run.
  const bool available = s.tipobd == ketu::ODBC || s.tipobd == ketu::SQLSERVER ||
                         s.tipobd == ketu::DB400 || s.tipobd == ketu::ORACLE;
  r.say(available ? L::ok : L::error,
        strprintf("product %s (%d)%s", product_name(s.tipobd), s.tipobd,
                  available ? ""
                            : ": not available in this build (only ODBC, SQLSERVER, ORACLE and "
                              "AS400/DB400 are); no statement can run"));
  if (s.tipobd1 == ketu::DB400)
    r.say(L::ok,
          "second product: the AS/400 link (WWW_TIPOBD1); statements that name a MERKO_ "
          "table are rewritten in its dialect and sent over it");
  else if (s.tipobd1 != ketu::NONE)
    r.say(L::note, strprintf("second product %s (%d)", product_name(s.tipobd1), s.tipobd1));
  // The products start-up opens, as routing names them: the doctor checks those and
  // no other.
  for (ketu::Product product : ketu::startup_products(p)) {
    if (product == ketu::Product::odbc) check_odbc_source(r, s);
    if (product == ketu::Product::sqlserver) check_sqlserver(r, s);
    if (product == ketu::Product::oracle) check_oracle(r);
    if (product == ketu::Product::as400) check_link(r, p);
  }
  // Both settings name the session's INI file, and an empty one is no problem. A value with a path
  // in it is an error and not a warning, since sessions then read no INI file at all.
  for (const char* name : {"DAXINI", "DAXPERFIL"}) {
    const std::string value = ketu::env_get(name);
    if (!value.empty() && !ketu::plain_file_name(value))
      r.say(L::error, std::string(name) + " " + shown_text(value) +
                          " is not a plain file name of config/ (it holds '/', '\\' or "
                          "'..'): sessions refuse it and read no INI file");
  }

  if (s.nglobal < 1)
    r.say(L::error, "WWW_GLOBAL " + shown_text(s.www_global) +
                        " gives no session slots: every daxdb_sesion answers \"-1\"");
  else
    r.say(
        L::ok,
        strprintf("%d session slots (WWW_GLOBAL %s)%s", s.nglobal, shown_text(s.www_global).c_str(),
                  ketu::leading_number(s.www_global) > ketu::MGLOBAL ? ", cut to 400" : ""));
  const std::string cursor_text = ketu::env_get("WWW_CURSOR");
  // Cursor numbers run from 1 to ncursor - 1, so 2 is the least that leaves one: with 2 there is
  // cursor 1, with 1 there is none.
  if (s.ncursor < 2)
    r.say(L::error, "WWW_CURSOR " + shown_text(cursor_text) +
                        " leaves no usable cursor (numbers run from 1 to WWW_CURSOR - 1): every "
                        "daxdb_exec answers \"0\"");
  else
    r.say(L::ok, strprintf("cursor numbers 1 to %d", s.ncursor - 1));

  if (s.tipobd == ketu::ODBC) {
    if (s.tipodbc == 2)
      r.say(L::ok, strprintf("one ODBC connection per cursor (WWW_TIPO_ODBC 2), WWW_CERRARCUR %d",
                             s.icerrarcur));
    else
      r.say(L::ok, "one ODBC connection for the whole process (WWW_TIPO_ODBC not 2)");
    // In the per-cursor mode the values 0 and 1 are those that lead to a connection, so any other
    // number is an error even though it was read correctly. The line above may already have
    // reported the same number as fine for the mode.
    if (s.tipodbc == 2 && s.icerrarcur != 0 && s.icerrarcur != 1)
      r.say(L::error, strprintf("WWW_CERRARCUR %d in the per-cursor mode makes no connection, "
                                "neither at start-up nor when a cursor opens: every statement "
                                "fails",
                                s.icerrarcur));
  }

  const std::string merko = ketu::env_get("MERKO_");
  if (auto why = ketu::refuse_prefix_value(merko))
    r.say(L::warning, "MERKO_ " + shown_text(merko) + " is refused, statements keep MERKO_: " +
                          std::string(ketu::trim_right_blanks(*why)));
  else if (!merko.empty())
    r.say(L::ok, "MERKO_ prefix becomes " + shown_text(merko));
  if (ketu::env_get("WWW_ISOLATION").size() > ketu::MAX_ISOLATION)
    r.say(L::warning, "WWW_ISOLATION is longer than 127 characters: it is cut");
  if (ketu::env_get("WWW_DATEFORMAT").size() > ketu::MAX_DATEFORMAT)
    r.say(L::warning, "WWW_DATEFORMAT is longer than 31 characters: it is cut");

  const std::string idle = ketu::env_get("KETU_SLOT_IDLE_SECONDS");
  // The value in force decides first, and the raw text is consulted just to tell an unset
  // variable, which gets no line, from one whose text gave no positive number.
  if (s.slot_idle_seconds > 0)
    r.say(L::ok, strprintf("with no slot free, a slot whose last call is %d s old is taken "
                           "back (KETU_SLOT_IDLE_SECONDS)",
                           s.slot_idle_seconds));
  else if (!idle.empty())
    r.say(L::warning, "KETU_SLOT_IDLE_SECONDS " + shown_text(idle) +
                          " is not a positive number of seconds: slots are never taken back");

  if (s.session_binding)
    r.say(L::note,
          "sessions are bound to their browser (KETU_SESSION_BINDING): a session opened for "
          "an HTTP request, and its cursors, answer only requests that bring its ketu_client "
          "cookie (the browser must accept cookies, and the first session of a browser must "
          "open before the page's output starts)");
  else
    r.say(L::warning,
          "KETU_SESSION_BINDING 0: sessions are bound to nobody; any request that names a "
          "session number uses that session, its user and its cursors' rows");

  const std::string kept = ketu::env_get("KETU_STATEMENT_CACHE");
  if (!kept.empty()) {
    const size_t n = ketu::statement_cache_capacity();
    // Zero is taken first because it switches the feature off. After that the number in force,
    // written out, must equal the setting's text: 50 matches 50, while text that left another
    // number in force goes to the warning, which names that number.
    if (n == 0)
      r.say(L::note, "KETU_STATEMENT_CACHE 0: statements are never kept prepared (ODBC connections, Oracle logon)");
    else if (std::to_string(n) == kept)
      r.say(L::ok, strprintf("each ODBC connection and the Oracle logon keep up to %zu statements "
                             "prepared (KETU_STATEMENT_CACHE)", n));
    else
      r.say(L::warning, "KETU_STATEMENT_CACHE " + shown_text(kept) + " is not a number from 0 to "
                            "10000: each ODBC connection and the Oracle logon keep up to " + std::to_string(n) +
                            " statements prepared");
  }

  // The value must be exactly 1, whereas for ADMIN a leading 1 is enough. ADMIN is tested first
  // because it makes logins check passwords again and so cancels this setting.
  if (ketu::env_get("WWW_IWINDOWS") == "1") {
    if (ketu::env_get("ADMIN").starts_with('1'))
      r.say(L::note, "ADMIN 1: logins check user and password; WWW_IWINDOWS has no effect");
    else
      r.say(L::note,
            "WWW_IWINDOWS 1: daxdb_valida_usuario takes the account the web server "
            "authenticated (LOGON_USER, else REMOTE_USER, else USERNAME) and checks no "
            "password: the web server must authenticate every request that reaches a login");
  }

  // The values of the system's own: a setting that is not usable leaves the built-in one.
  for (const char* mask : {"KETU_LOADER_MASK", "KETU_PASSWORD_MASK"}) {
    const std::string text = ketu::env_get(mask);
    // The same two-fallback test as for KETU_LINK_SHIFT: the answers 0 and then 1 can arise
    // together just when the text was not usable.
    if (!text.empty() && ketu::byte_setting(mask, 0) == 0 && ketu::byte_setting(mask, 1) == 1)
      r.say(L::warning, std::string(mask) + " " + shown_text(text) +
                            " is not a byte (0-255, decimal or 0x..): the built-in value is used");
  }
  const std::string plain = ketu::env_get("KETU_SCRAMBLE_PLAIN");
  const std::string coded = ketu::env_get("KETU_SCRAMBLE_CODED");
  // Compares the coded alphabet in force with the one that was set; a difference means the pair
  // was refused. It covers half a pair too: with just KETU_SCRAMBLE_PLAIN set, coded is empty and
  // cannot equal a 64-character alphabet. With neither set there is nothing to compare.
  if ((!plain.empty() || !coded.empty()) && ketu::scramble_alphabets().coded != coded)
    r.say(L::warning,
          "KETU_SCRAMBLE_PLAIN/KETU_SCRAMBLE_CODED are not two 64-character alphabets (the coded "
          "one without repeats): the built-in pair is used");
  check_status_page(r);
}

// deploy/status.php's client list: networks "address/bits" (an address alone is one
// host), separated by commas or blanks. A word that is no network makes the page refuse
// every client.
void check_status_page(Report& r) {
  const std::string allow = ketu::env_get("KETU_STATUS_ALLOW");
  if (allow.empty()) {
    r.say(L::ok, "the status page (deploy/status.php) answers this machine only (KETU_STATUS_ALLOW unset)");
    return;
  }
  // All the words are gone through, but the message below names just the first bad one: a single
  // bad word is enough to make the page refuse everybody.
  std::vector<std::string> bad;
  size_t from = 0;
  while (from < allow.size()) {
    const size_t end = allow.find_first_of(", \t", from);
    const std::string word = allow.substr(from, end == std::string::npos ? end : end - from);
    // Steps over one separator, or to the end after the last word, so the loop always advances.
    // Two separators in a row, as in "a, b", give an empty word between them, which the next line
    // skips.
    from = end == std::string::npos ? allow.size() : end + 1;
    if (word.empty()) continue;
    const size_t slash = word.find('/');
    const std::string address = word.substr(0, slash);
    // Sixteen bytes hold an IPv6 address, the longer of the two forms inet_pton writes here. The
    // bytes are not used; the call serves to test the text.
    unsigned char buf[16];
    // Zero means that neither form of address matched. Otherwise it is the largest prefix length
    // the family allows, against which the bits are checked below.
    int max_bits = 0;
    if (inet_pton(AF_INET, address.c_str(), buf) == 1)
      max_bits = 32;
    else if (inet_pton(AF_INET6, address.c_str(), buf) == 1)
      max_bits = 128;
    bool ok = max_bits > 0;
    if (ok && slash != std::string::npos) {
      const std::string bits = word.substr(slash + 1);
      // The order protects stoi, which throws on text without digits and on numbers too large: it
      // runs just on one to three digits. A slash with nothing after it fails, and so does /33
      // after an IPv4 address, while an address without a slash skips this test.
      ok = !bits.empty() && bits.size() <= 3 &&
           bits.find_first_not_of("0123456789") == std::string::npos && std::stoi(bits) <= max_bits;
    }
    if (!ok) bad.push_back(word);
  }
  if (bad.empty())
    r.say(L::ok, "the status page answers the clients of KETU_STATUS_ALLOW " + shown_text(allow));
  else
    r.say(L::error, "KETU_STATUS_ALLOW holds " + shown_text(bad.front()) +
                        ", which is not a network (address/bits): the status page refuses every client");
}

// ---- lists -------------------------------------------------------------------------

void check_lists(Report& r, const ketu::Process& p, const std::array<ketu::ListLoad, 3>& loads) {
  r.section("Table lists");
  // These arrays, the loads passed in and LIST_FILES are all read with the same index k, so their
  // order must stay the same: sqlini, db400ini, daxbase.
  const ketu::TableList* lists[3] = {&p.sqlini, &p.db400ini, &p.daxbase};
  const char* used_when[3] = {"used only when WWW_TIPOBD is AS400",
                              "used only when WWW_TIPOBD is SQLSERVER", ""};
  const bool used[3] = {p.settings.tipobd == ketu::DB400, p.settings.tipobd == ketu::SQLSERVER,
                        true};
  for (int k = 0; k < 3; ++k) {
    const ketu::ListFile& f = ketu::LIST_FILES[k];
    const std::string path = ketu::config_path(p, f.file);
    // An absent list is normal and is reported as ok. The continue also skips the note on when the
    // list is used and the second reading of the file.
    if (!loads[k].opened) {
      r.say(L::ok, std::string(f.file) + ": absent");
      continue;
    }
    if (loads[k].over_limit) {
      r.say(L::error,
            strprintf("%s holds more than %d names: start-up ends every worker", f.file, f.limit));
    } else {
      // last is the index of the last entry and not a count, hence the added 1; a last of 0 means
      // one name and drops the plural.
      r.say(L::ok, strprintf("%s: %d name%s (at most %d)", f.file, lists[k]->last + 1,
                             lists[k]->last == 0 ? "" : "s", f.limit));
    }
    if (!used[k]) r.say(L::note, std::string(f.file) + " is " + used_when[k]);
    int number = 0;
    // The file is read a second time because the loaded list does not tell which line a name came
    // from. parse_list_line gives the name as it is kept, and lines that yield no entry are
    // counted but not checked.
    ketu::for_each_config_line(path, [&](std::string_view line) {
      ++number;
      const auto entry = ketu::parse_list_line(line, f.kind);
      if (!entry) return true;
      const std::string at = strprintf("%s line %d", f.file, number);
      bool control = false, high = false;
      // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
      // would pass for control characters.
      for (unsigned char c : *entry) {
        if (c < 0x20 || c == 0x7f) control = true;
        if (c >= 0x80) high = true;
      }
      // A control character is reported before letters outside ASCII, because such a name can
      // never match, whatever its letters are.
      if (control)
        r.say(L::warning, at + ": the name " + shown_text(*entry) +
                              " holds a tab or a control character (only blanks end a name): "
                              "it can never match a table");
      else if (high)
        r.say(L::warning, at + ": the name " + shown_text(*entry) +
                              " holds letters outside ASCII, which are not upper-cased: it "
                              "matches only a statement that writes them exactly so");
      // Recovers the name as it was written, from the first non-blank up to a blank or the line's
      // end, since the entry may already be cut and upper-cased. On a line of blanks alone, start
      // is npos, raw begins at 0, and written comes out empty.
      const size_t start = line.find_first_not_of(' ');
      const std::string_view raw = line.substr(start == std::string_view::npos ? 0 : start);
      const std::string_view written = raw.substr(0, raw.find_first_of(" \r\n"));
      // The length is measured on the written form, as the kept entry is already cut. A name that
      // is too long gets this warning and not the note on lower case.
      if (written.size() > ketu::MAX_LIST_ENTRY)
        r.say(L::warning,
              at + ": the name is longer than 29 characters and is cut to " + shown_text(*entry));
      else if (f.kind == ketu::ListKind::daxbase && has_lower_case(written) && !control)
        r.say(L::note, at + ": " + shown_text(written) + " is kept as " + shown_text(*entry) +
                           "; daxdb_daxbase compares exactly, so pages must ask for " +
                           shown_text(*entry));
      // Only this kind of list is checked for empty entries, which take up a place in the list and
      // so count in the number of names reported above.
      if (f.kind == ketu::ListKind::daxbase && entry->empty())
        r.say(L::note, at + ": an empty line adds an empty entry");
      return true;
    });
  }
}

}  // namespace doctor
