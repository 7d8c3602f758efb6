#include "session/users.h"

#include "db/cursors.h"
#include "db/lookup.h"
#include "db/routing.h"
#include "module/config_files.h"
#include "module/host.h"
#include "module/module_call.h"
#include "module/process.h"
#include "module/settings.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "session/scramble.h"
#include "session/variables.h"

namespace ketu {
namespace {

// The columns read, in this order; only the first two are kept.
constexpr const char* USER_COLUMNS = "usuario, idioma, menuinicio, ipacceso, tipousuario";

// The account the web server authenticated: its own variable first (LOGON_USER, or
// REMOTE_USER as POSIX servers name it), then the process's USERNAME.
std::string logon_user(Host& host) {
  for (const char* name : {"LOGON_USER", "REMOTE_USER", "USERNAME"}) {
    std::string value = host.request_variable(name);
    if (!value.empty()) return value;
  }
  return {};
}

// SQL Server reads the users table without taking locks; elsewhere the hint is not
// part of the dialect.
std::string users_statement(const Process& p, bool with_password) {
  std::string sql = strprintf("select %s from xw_usuarios%s where usuario = ?", USER_COLUMNS,
                              lookup_product(p.settings) == Product::sqlserver ? " (NOLOCK)" : "");
  if (with_password) sql += " and password = ?";
  return sql;
}

}  // namespace

std::string daxdb_valida_usuario(Process& p, Host& host, std::string_view user_arg,
                                 std::string_view password_arg) {
  // A login on a server names the root of the site; it holds for the process from now on.
  std::string root = read_root();
  std::string document_root = host.request_variable("DOCUMENT_ROOT");
  if (!document_root.empty()) root = document_root.substr(0, MAX_ROOT);
  p.trace.set_root(root);
  const bool iwindows = env_get("WWW_IWINDOWS") == "1";
  const std::string sdomain = env_get("WWW_IDOMAIN");
  const std::string slogonuser = logon_user(host);
  const bool admin = env_get("ADMIN").starts_with('1');

  p.trace.asigna("daxdb_valida_usuario. Inicio\n");
  const int igene = obtener_general(p, host, "daxdb_valida_usuario");
  if (igene == -1) return "0";
  const long long ugene = session_number(p, igene);
  p.trace.asigna(strprintf("daxdb_valida_usuario. IGENE: %d    ggene=%lld \n", igene, ugene));
  slot_log1f(p, igene, "daxdb_valida_usuario. igene=%d. va a cargar_entorno\n", igene);
  p.trace.asigna(strprintf("daxdb_valida_usuario. tras grabar en log IGENE: %d\n", igene));
  slot_log1(p, igene, "daxdb_valida_usuario. va a cargar_entorno_1\n");
  cargar_entorno(p, host, igene);
  slot_log1(p, igene, "daxdb_valida_usuario. tras cargar_entorno\n");

  General& g = p.general[igene];
  if (g.icurtradu == -1 || g.icurtradu == 0) g.icurtradu = nuevo_cursor(p, host, igene);
  const int icursor = g.icurtradu;
  if (icursor > 0 && p.cursor[icursor].area) {
    p.cursor[icursor].area->error = 0;
    p.cursor[icursor].area->serror[0] = '\0';
  }

  std::string user(user_arg), password(password_arg);
  if (busca_entorno(p, igene, "WWW_ENCRIP_BD").starts_with('1')) {
    slot_log1f(p, igene, "valida_usuario. encrip_off (%s/%s)\n", user.c_str(), "xxxxx");
  } else if (busca_entorno(p, igene, "WWW_ENCRIP_PASS").starts_with('1')) {
    user = daxdb_encrip_off(user);
    password = daxdb_encrip_off(password);
    slot_log1f(p, igene, "valida_usuario. encrip_caso1 kkkk (%s/%s)\n", user.c_str(), "xxxxx");
  } else {
    slot_log1f(p, igene, "valida_usuario. encrip_caso3 (%s/%s)\n", user.c_str(), "xxxxx");
  }

  BoundQuery query;
  if (iwindows && !admin) {
    std::string account = slogonuser, before;
    if (!sdomain.empty()) {
      const size_t slash = slogonuser.rfind('\\');
      account = slash == std::string::npos ? "" : slogonuser.substr(slash + 1);
      before = slash == std::string::npos ? "" : slogonuser.substr(0, slash);
    }
    slot_log1f(p, igene,
               "valida_usuario1: iwindows=(%d) sdomain=(%s) slogonuser=(%s) saux2=(%s) saux=(%s)\n",
               1, sdomain.c_str(), slogonuser.c_str(), before.c_str(), account.c_str());
    query = {users_statement(p, false), {account}};
  } else {
    query = {users_statement(p, true), {user, password}};
  }

  std::optional<Row> row;
  if (icursor > 0) {
    slot_log1f(p, igene, "ejecuta: (%s)\n", query.sql.c_str());
    LookupOutcome found = first_row(p, lookup_product(p.settings), igene, icursor, query);
    slot_log1f(p, igene, "ejecutado2: (%s)\n", query.sql.c_str());
    slot_log1(p, igene, "ha hecho describe\n");
    row = std::move(found.row);
  }
  if (!row || row->size() < 2) {
    slot_log1(p, igene, "Error. retorna sesion 0\n");
    // A refused login gives its slot and cursor back: kept, a few hundred wrong
    // passwords would leave the process without slots.
    liberar_when_idle(p, igene);
    return "0";
  }
  for (size_t i = 0; i < row->size(); ++i)
    slot_log1f(p, igene, "campo: (%d) (%s)\n", static_cast<int>(i), (*row)[i].c_str());
  g.usuario = (*row)[0];
  g.idioma = (*row)[1];
  return std::to_string(ugene);
}

}  // namespace ketu
