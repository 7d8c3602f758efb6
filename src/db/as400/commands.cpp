// daxdb_cmd and daxdb_cls: texts the listener runs ("07") or clears with ("06").
#include <cstring>

#include "db/as400/as400.h"
#include "db/routing.h"
#include "module/host.h"
#include "module/process.h"
#include "platform/text.h"

namespace ketu {
namespace {

// Steps 1 to 3 of both: the session, the AS/400 in use, the exchange. Until the reply
// is in the slot's buffer, `early` is the call's answer: FALSE for a refused session,
// "" when the AS/400 is not in use, null when the exchange failed.
struct Sent {
  LinkCallResult early;
  bool answered_early = true;
  int igene = 0;
};

Sent send_text(Process& p, Host& host, std::string_view sesion, const char* function,
               const char* code, const char* trace_name, std::string_view text) {
  Sent out;
  if (sesion.size() > 10) {
    host.warn("Sesion pasa de la maxima longitud");
    out.early.is_false = true;
    return out;
  }
  auto decoded = decode_session(p, host, sesion, function);
  if (!decoded) {
    out.early.is_false = true;
    return out;
  }
  const int igene = *decoded;
  if (!link_in_use(p.settings)) {
    out.early.value = "";
    return out;
  }
  if (!p.as400 || !slot_on_link(igene)) return out;  // null
  // A NUL byte would end the text the frame carries short of the length it states.
  if (text.find('\0') != std::string_view::npos) {
    slot_log1f(p, igene, "%s. texto con un byte nulo: no se envia\n", trace_name);
    return out;
  }
  if (!ensure_link(p, igene)) return out;
  LinkSlot& s = p.as400->slots[igene];
  if (text.size() > static_cast<size_t>(MAX_SEND_PAYLOAD - 7)) {
    slot_log1f(p, igene, "%s. texto de %zu caracteres, maximo %d\n", trace_name, text.size(),
               MAX_SEND_PAYLOAD - 7);
    return out;
  }
  char* m = s.db400_mensaje.get();
  std::snprintf(m, FRAME_SIZE, "%s%.5d%.*s", code, static_cast<int>(text.size()),
                static_cast<int>(text.size()), text.data());
  slot_log1f(p, igene, "%s. Solicita: igeneas=%d [%s]\n", trace_name, igene, m);
  if (exchange(p, igene) < 0) return out;
  slot_log1f(p, igene, "%s. Recibe: [%s]\n", trace_name, m);
  out.answered_early = false;
  out.igene = igene;
  return out;
}

}  // namespace

LinkCallResult daxdb_cmd(Process& p, Host& host, std::string_view sesion,
                         std::string_view command) {
  Sent sent = send_text(p, host, sesion, "daxdb_cmd", "07", "exec_cmd", command);
  if (sent.answered_early) return sent.early;
  const LinkSlot& s = p.as400->slots[sent.igene];
  const char* m = s.db400_mensaje.get();
  const size_t length = static_cast<size_t>(std::max(s.reply_length, 0));
  if (length > 2 && m[2] == '1') {
    host.set_global("daxtxt", length > 9 ? std::string(m + 9, length - 9) : std::string());
    host.set_global("daxrc", 1LL);
  } else {
    host.set_global("daxtxt", "");
    host.set_global("daxrc", 0LL);
  }
  return {false, "0"};
}

LinkCallResult daxdb_cls(Process& p, Host& host, std::string_view sesion, std::string_view text) {
  Sent sent = send_text(p, host, sesion, "daxdb_cls", "06", "exec_cls", text);
  if (sent.answered_early) return sent.early;
  return {};
}

}  // namespace ketu
