#include "session/variables.h"

#include <algorithm>

#include "module/config_files.h"
#include "module/host.h"
#include "module/module_call.h"
#include "module/process.h"
#include "module/secrets.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

std::string daxdb_sesion(Process& p, Host& host) {
  p.trace.asignaf("daxdb_sesion. iproces=%d pid=%d\n", p.iproces, p.pid);
  int igene = obtener_general(p, host);
  // "-1" means no slot was obtained. Otherwise the page receives the session number, not the slot
  // index used inside the module.
  if (igene == -1) return "-1";
  long long ugene = session_number(p, igene);
  p.trace.asignaf("tras obtener_general  ugene=%lld  igene=%d  iproces=%d nglobal=%d\n", ugene,
                  igene, p.iproces, p.settings.nglobal);
  slot_log1f(p, igene, "daxdb_sesion. igene=%d\n", igene);
  return std::to_string(ugene);
}

bool daxdb_end(Process& p, Host& host, std::string_view sesion) {
  auto igene = decode_session(p, host, sesion, "daxdb_end");
  if (!igene) return false;
  slot_log1f(p, *igene, "daxdb_end. va a liberar (%d)\n", *igene);
  liberar_when_idle(p, *igene);
  return true;
}

bool daxdb_informa(Process& p, Host& host, std::string_view sesion, std::string_view name,
                   std::string_view value) {
  // Tested before decoding, so that an over-long session gets this warning: 10 characters pass, 11
  // do not.
  if (sesion.size() > 10) {
    host.warn("Sesion pasa de la maxima longitud");
    return false;
  }
  // The limit of 8000 is below MAX_LOOKUP_VALUE, so a value stored here is never cut when it is
  // looked up.
  if (value.size() > MAX_INFORMA_VALUE) {
    host.warn(strprintf("daxdb_informa. Longitud de valor supera %d",
                        static_cast<int>(MAX_INFORMA_VALUE)));
    return false;
  }
  auto igene = decode_session(p, host, sesion, "daxdb_informa");
  if (!igene) return false;
  General& g = p.general[*igene];
  // Slot 0, or a slot not in use, has no page block to write into; the session
  // check has already told the page so.
  if (!g.post) return false;
  std::string stored(value);
  // A value carries a double quote as the byte 0x1F. The exchange is one for one, so the length
  // checked above still holds.
  for (char& c : stored)
    if (c == 0x1F) c = '"';
  // The name is stored in capitals but busca_post compares exactly, so callers must ask in
  // capitals, as for "DAXIDIOMA". Sending a name twice succeeds and uses space again, yet lookups
  // keep answering the first value.
  switch (g.post->append(to_upper(name), stored)) {
    case VariableBlock::Append::ok:
      return true;
    case VariableBlock::Append::names_full:
      host.warn("Superada variable MVARS");
      return false;
    case VariableBlock::Append::values_full:
      host.warn("Superada variable MVARV");
      return false;
  }
  // Each enumerator returns above; this line only gives the function a result on the remaining
  // path.
  return false;
}

bool daxdb_revisa(Process& p, Host& host, std::string_view sesion) {
  return decode_session(p, host, sesion, "daxdb_revisa").has_value();
}

bool daxdb_entorno(Process& p, Host& host, std::string_view sesion) {
  auto igene = decode_session(p, host, sesion, "daxdb_entorno");
  if (!igene) return false;
  // The session is decoded first, so a bad one gives FALSE even when the dump is off; with the
  // dump off, a good one still gives true.
  if (p.io_test() != 1) return true;
  const General& g = p.general[*igene];
  // Masked whole, then cut: a cut never splits what masking must see.
  auto shown = [](const VariableBlock& block, int i, size_t value_length) {
    ShownVariable v = shown_variable(block.name_at(i), block.value_at(i));
    v.name.resize(std::min<size_t>(v.name.size(), 100));
    v.value.resize(std::min(v.value.size(), value_length));
    return v;
  };
  slot_log_any(p, *igene, "\nVariables programa -------------------------\n");
  if (g.post)
    for (int i = 0; i < g.post->count(); ++i) {
      const ShownVariable v = shown(*g.post, i, 10000);
      slot_log_any(p, *igene, "vari post [" + v.name + "=" + v.value + "] \n");
    }
  slot_log_any(p, *igene, "\nVariables locales - entorno --------------------\n");
  if (g.entorno)
    for (int i = 0; i < g.entorno->count(); ++i) {
      // Entorno values are cut at 100 characters, against 10000 for the page variables above.
      const ShownVariable v = shown(*g.entorno, i, 100);
      slot_log_any(p, *igene, "vari [" + v.name + "]=[" + v.value + "]\n");
    }
  slot_log_any(p, *igene, "----------------------------------------------\n");
  return true;
}

namespace {
// Shared body of daxdb_valor and daxdb_entolocal, which differ only in the function name used for
// decoding and tracing. The name is searched as given, without capitals. An unknown variable gives
// "", so nullopt means only that the session could not be decoded.
MaybeText entorno_value(Process& p, Host& host, std::string_view sesion, std::string_view name,
                        const char* function) {
  auto igene = decode_session(p, host, sesion, function);
  if (!igene) return std::nullopt;
  std::string n(name);
  slot_log1f(p, *igene, "%s. inicio svari[%s] igene=%d\n", function, n.c_str(), *igene);
  std::string value = busca_entorno(p, *igene, name);
  // The masked pair goes to the log alone; the caller receives the real value.
  if (p.io_test() == 1) {
    const ShownVariable shown = shown_variable(n, value);
    slot_log1f(p, *igene, "%s. [%s]=[%s]\n", function, shown.name.c_str(), shown.value.c_str());
  }
  return value;
}
}  // namespace

MaybeText daxdb_valor(Process& p, Host& host, std::string_view sesion, std::string_view name) {
  return entorno_value(p, host, sesion, name, "daxdb_valor");
}

MaybeText daxdb_entolocal(Process& p, Host& host, std::string_view sesion, std::string_view name) {
  return entorno_value(p, host, sesion, name, "daxdb_entolocal");
}

namespace {
// daxdb_usuario and daxdb_idioma: one text field of the slot.
template <size_t N>
MaybeText slot_text(Process& p, Host& host, std::string_view sesion, const char* function,
                    FixedText<N> General::*field) {
  auto igene = decode_session(p, host, sesion, function);
  if (!igene) return std::nullopt;
  // The pointer to member selects the field, and N lets usuario and idioma have different
  // capacities.
  std::string value((p.general[*igene].*field).view());
  slot_log1f(p, *igene, "%s. (%d) [%s]\n", function, *igene, value.c_str());
  return value;
}
}  // namespace

MaybeText daxdb_usuario(Process& p, Host& host, std::string_view sesion) {
  return slot_text(p, host, sesion, "daxdb_usuario", &General::usuario);
}

MaybeText daxdb_idioma(Process& p, Host& host, std::string_view sesion) {
  return slot_text(p, host, sesion, "daxdb_idioma", &General::idioma);
}

MaybeText daxdb_daxbase(Process& p, Host& host, std::string_view sesion, std::string_view table) {
  auto igene = decode_session(p, host, sesion, "daxdb_daxbase");
  if (!igene) return std::nullopt;
  return daxbase_lookup(p, *igene, table);
}

// The sum counts the equals sign: a name of 4 characters leaves room for a value of 5114, making
// 5119. The caller gets no sign that a pair was left out.
void daxdb_putenv(Process& p, std::string_view name, std::string_view value) {
  // The joined "name=value" must fit the environment's joining buffer; longer pairs
  // are not set, like any other pair the environment refuses.
  if (name.size() + 1 + value.size() > MAX_PUTENV) return;
  env_put(std::string(name), std::string(value));
}

// fetch_add returns the count before adding, so the first call shows the starting value, and
// simultaneous calls show different numbers.
std::string kdaxinfo(Process& p) {
  return strprintf("KETU_INFO. Hola mundo entero %d ***TEST***<br>\n",
                   p.kdaxinfo_counter.fetch_add(1));
}

// The header declares this function noreturn, so fatal_event must not come back: returning from
// here would be undefined behaviour.
void daxdb_killdll(Process& p) {
  p.trace.fatal_event("\n\n" + dated_header(72) +
                      "daxdb_killdll. Alguien llama daxdb_killdll. Reboot iis.\n");
}

}  // namespace ketu
