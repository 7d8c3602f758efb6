// Documents over the link: the bytes of one column of one record, named by table,
// column and relative record number. Storing sends "13INI", the file in "13NEX" data
// frames and a closing "13FIN", and reads one reply; reading sends "12INI" and takes
// data frames until one says "FIN" or "ERR". The data travel in binary frames: only
// their ten-character sub-headers are translated.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "db/as400/as400.h"
#include "db/as400/reply.h"
#include "db/as400/statement.h"
#include "db/cursor_table.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr long long MAX_DOCUMENT400 = 14500000;  // bytes of a stored file
constexpr int DEFAULT_BUFSIZE = 4096;
constexpr int MIN_BUFSIZE = 31;          // a frame with one data byte
constexpr int MAX_BUFSIZE = FRAME_SIZE;  // a whole frame buffer
constexpr int SUB_HEADER = 10;           // "13NEX" and a five-digit count
constexpr int FILLER = 10;               // after the data of a sent frame
constexpr size_t TABLE_FIELD = 42, COLUMN_FIELD = 30, RECORD_FIELD = 16;
constexpr size_t MAX_LISTENER_TEXT = 99;  // of the listener's error text
constexpr const char* FAILED_TEXT1 = "graba_grafico incorrecto";

// WWW_BUFSIZE as the size of a sent frame, header included: values the frame buffer
// cannot hold, or that leave no room for a data byte, are brought into 31..66000.
int frame_size(Process& p, int igene, const char* routine) {
  const std::string text = env_get("WWW_BUFSIZE");
  const long long asked = text.empty() ? DEFAULT_BUFSIZE : leading_number(text);
  const int size = static_cast<int>(std::clamp<long long>(asked, MIN_BUFSIZE, MAX_BUFSIZE));
  if (size != asked)
    slot_log1f(p, igene, "%s. WWW_BUFSIZE=%lld fuera de %d..%d: se usa %d\n", routine, asked,
               MIN_BUFSIZE, MAX_BUFSIZE, size);
  return size;
}

// One document transfer: the call, the routine's name for its traces and its failures.
struct Transfer {
  DocumentCall& c;
  const char* routine;
  Process& p() const { return c.p; }
  int igene() const { return c.igene; }
  // The slot's link state; nullptr for a slot the link's tables do not reach.
  LinkSlot* slot() const {
    return p().as400 && slot_on_link(c.igene) ? &p().as400->slots[c.igene] : nullptr;
  }

  void binary(int on) const {
    if (LinkSlot* s = slot()) s->db400_binario = on;
  }

  // A failure: the two document texts, the document cursor's error as the callers
  // publish it, and the sql.log entry.
  int fail(int code, const std::string& text2, const std::string& detail = "") const {
    binary(0);
    General& g = p().general[igene()];
    g.document_text1 = FAILED_TEXT1;
    g.document_text2 = text2;
    WorkArea* a = p().cursor[c.icursor].area;
    a->error = code;
    std::snprintf(a->serror, sizeof a->serror, "%s", g.document_text2.c_str());
    std::snprintf(a->ssql, sizeof a->ssql, "%s", FAILED_TEXT1);
    slot_log1f(p(), igene(), "%s. error (%d) (%s)\n", routine, code, a->serror);
    sql_log_entry(p(), igene(),
                  strprintf("dberr: %d  [%s]%s%s\nsql: [%s %s.%s rrn=%s]\n", code, a->serror,
                            detail.empty() ? "" : " ", detail.c_str(), routine, c.table.c_str(),
                            c.column.c_str(), c.key.c_str()));
    return code;
  }

  // The slot has no working link: the connection message, with what failed in the log.
  int unavailable() const {
    if (!p().as400 || !slot_on_link(igene()))
      return fail(ERROR_NO_LINK,
                  strprintf("Sesion (%d) fuera del enlace con el ISERIES (sesiones 1 a %d)",
                            igene(), MSLOT400 - 1));
    const LinkSlot* s = slot();
    const std::string why = s && s->petierror != 0 ? "(" + s->failure + ")" : "";
    return fail(ERROR_NO_LINK, unavailable_text(iserie_number(p(), igene())), why);
  }

  // A reply no listener may send: the link is closed, its next bytes could not be
  // trusted to start a frame.
  int bad_reply(const std::string& why) const {
    if (LinkSlot* s = slot()) {
      s->petierror = LINK_BAD_REPLY;
      s->failure = why;
      close_link(p(), igene());
    }
    return fail(ERROR_BAD_REPLY, "Respuesta del ISERIES no valida: " + why);
  }

  // The transfer stopped halfway for a reason of this side: the listener is left in
  // the middle of the exchange, so the link is closed.
  int abandon(int code, const std::string& text2) const {
    if (LinkSlot* s = slot()) {
      s->petierror = LINK_ABANDONED;
      s->failure = text2;
      close_link(p(), igene());
    }
    return fail(code, text2);
  }

  // The link the slot needs, with its buffers, healthy.
  bool ready() const {
    if (!p().as400 || !slot_on_link(igene())) return false;
    ensure_link(p(), igene());
    const LinkSlot& s = *slot();
    return s.has_buffers() && s.petierror == 0 && s.db400_conectado == 1;
  }

  // Whether the names fit the fields of the request (the failure when they do not).
  bool names_fit() const {
    const struct {
      const std::string& value;
      size_t field;
      const char* what;
    } fields[] = {{c.table, TABLE_FIELD, "tabla"},
                  {c.column, COLUMN_FIELD, "columna"},
                  {c.key, RECORD_FIELD, "numero de registro"}};
    for (const auto& f : fields)
      if (f.value.size() > f.field) {
        fail(ERROR_DOCUMENT_REFUSED, strprintf("Nombre de %s demasiado largo (%zu caracteres, "
                                               "maximo %zu)",
                                               f.what, f.value.size(), f.field));
        return false;
      }
    return true;
  }

  // The request header of "12INI" or "13INI", sent on the slot's healthy link, which
  // then carries the document's binary frames: 0, or the failure's code. shown is the
  // trace line's text before the request.
  int send_request(const char* code, const char* shown) const {
    if (!names_fit()) return ERROR_DOCUMENT_REFUSED;
    if (!ready()) return unavailable();
    LinkSlot& s = *slot();
    char* m = s.db400_mensaje.get();
    std::snprintf(m, FRAME_SIZE, "%s%.5d%-42s%-30s%-16s", code,
                  static_cast<int>(TABLE_FIELD + COLUMN_FIELD + RECORD_FIELD), c.table.c_str(),
                  c.column.c_str(), c.key.c_str());
    slot_log1f(p(), igene(), "%s [%s]\n", shown, m);
    if (Env_DAXTCP(p(), igene(), m, p().as400->ebcdic, 0) < 0) return unavailable();
    s.db400_binario = 1;
    return 0;
  }

  // The listener's "ERR" reply (in ANSI) into the document texts; its code.
  int listener_error(std::string_view reply) const {
    ListenerError e;
    std::string why;
    if (!parse_document_error(reply, MAX_LISTENER_TEXT, e, why)) return bad_reply(why);
    return fail(e.code, e.text);
  }
};

const char* message(const LinkSlot* s) {
  return s && s->has_buffers() ? s->db400_mensaje.get() : "";
}

// Reads up to size bytes of the file; fewer only at its end. -1 on a read error.
long read_up_to(int fd, char* to, long size) {
  long got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, to + got, static_cast<size_t>(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}

// Sends the data frame whose k data bytes are already at offset 10 of the message.
bool send_data_frame(const Transfer& t, const char* code, long k) {
  char* m = t.slot()->db400_mensaje.get();
  char sub_header[32];  // k is below 66,000: five digits
  std::snprintf(sub_header, sizeof sub_header, "%s%.5d", code, static_cast<int>(k));
  std::memcpy(m, sub_header, SUB_HEADER);
  std::memset(m + SUB_HEADER + k, ' ', FILLER);
  return Env_DAXTCP(t.p(), t.igene(), m, t.p().as400->ebcdic,
                    static_cast<int>(k) + SUB_HEADER + FILLER) >= 0;
}

int db400_graba_grafico(DocumentCall& c) {
  const Transfer t{c, "db400_graba_grafico"};
  Process& p = c.p;
  const int igene = c.igene;
  const int bufsize = frame_size(p, igene, t.routine);
  slot_log1f(p, igene,
             "db400_graba_grafico. igene=%d stabla=%s scampo=%s srrn=%s sfichero=(%s) "
             "tbuffer=%d\n",
             igene, c.table.c_str(), c.column.c_str(), c.key.c_str(), c.file.c_str(), bufsize);
  if (c.open_errno != 0) {
    const std::string text =
        strprintf("Imposible abrir [%s] errno=[%d]\n", c.file.c_str(), c.open_errno);
    slot_log1f(p, igene, "db400_graba_grafico. Peticion [%s]\n", message(t.slot()));
    slot_log1f(p, igene, "db400_graba_grafico. %s", text.c_str());
    return t.fail(-c.open_errno, text);
  }
  slot_log1f(p, igene,
             "db400_graba_grafico. Comprobada existencia fichero(%s) -> buf.st_size(%lld)\n",
             c.file.c_str(), c.file_size);
  if (c.file_size > MAX_DOCUMENT400) {
    slot_log1f(p, igene, "db400_graba_grafico. ERROR : Superado el SIZE del grafico %lld > %lld\n",
               c.file_size, MAX_DOCUMENT400);
    return t.fail(ERROR_DOCUMENT_REFUSED, strprintf("Superado el SIZE del grafico %lld > %lld",
                                                    c.file_size, MAX_DOCUMENT400));
  }
  General& g = p.general[igene];
  g.document_text1.clear();
  g.document_text2.clear();
  if (const int failed = t.send_request("13INI", "db400_graba_grafico. KK Peticion")) return failed;
  LinkSlot& s = *t.slot();
  char* m = s.db400_mensaje.get();
  slot_log1f(p, igene, "db400_graba_grafico. Abre [%s]\n", c.file.c_str());
  const long k = bufsize - SUB_HEADER - FILLER - FRAME_HEADER;
  long long sent = 0;
  int frames = 0;
  long rest = 0;
  for (;;) {
    rest = read_up_to(c.fd, m + SUB_HEADER, k);
    if (rest < 0) {
      const int error = errno;
      return t.abandon(-error, strprintf("Error al leer [%s] errno=[%d]\n", c.file.c_str(), error));
    }
    // A file that grew past the limit after it was measured is not sent whole either.
    if (sent + rest > MAX_DOCUMENT400)
      return t.abandon(ERROR_DOCUMENT_REFUSED, strprintf("Superado el SIZE del grafico %lld > %lld",
                                                         sent + rest, MAX_DOCUMENT400));
    if (rest < k) break;
    if (!send_data_frame(t, "13NEX", k)) return t.unavailable();
    sent += k;
    ++frames;
    const auto* d = reinterpret_cast<const unsigned char*>(m + SUB_HEADER);
    slot_log1f(p, igene, "db400_graba_grafico.1 graba ilen=%lld  %x %x %x %x %x %x %x %x %x %x\n",
               sent, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]);
  }
  slot_log1f(p, igene, "db400_graba_grafico. fuera bucle lbuffer [%ld]\n", rest + SUB_HEADER);
  if (!send_data_frame(t, "13FIN", rest)) return t.unavailable();
  sent += rest;
  ++frames;
  slot_log1f(p, igene, "db400_graba_grafico.2 envios (%d)  cars (%lld)\n", frames, sent);
  s.db400_binario = 0;
  const int length = Rec_DAXTCP(p, igene, m);
  if (length >= 0) slot_log1f(p, igene, "db400_graba_grafico.Tras leer [%.30s]\n", m);
  if (length < 0 || s.petierror != 0) return t.unavailable();
  slot_log1f(p, igene, "exec_db400. Recibe: [%s]\n", m);
  const std::string_view reply(m, static_cast<size_t>(length));
  if (reply.size() >= 5 && reply.substr(2, 3) == "ERR") return t.listener_error(reply);
  return 1;
}

int db400_lee_grafico(DocumentCall& c) {
  const Transfer t{c, "db400_lee_grafico"};
  Process& p = c.p;
  const int igene = c.igene;
  const int mode = c.to_page ? 0 : 1;
  slot_log1f(p, igene,
             "db400_lee_grafico. igene=%d stabla=%s scampo=%s srrn=%s sfichero=(%s) tbuffer=%d\n",
             igene, c.table.c_str(), c.column.c_str(), c.key.c_str(), c.file.c_str(),
             frame_size(p, igene, t.routine));
  General& g = p.general[igene];
  g.document_text1.clear();
  g.document_text2.clear();
  if (mode == 1) {
    if (c.open_errno != 0) {
      const std::string text =
          strprintf("Imposible abrir [%s] errno=[%d]\n", c.file.c_str(), c.open_errno);
      slot_log1f(p, igene, "db400_graba_grafico. %s", text.c_str());
      return t.fail(-c.open_errno, text);
    }
    slot_log1f(p, igene, "db400_lee_grafico. Comprobada apertura (%s) \n", c.file.c_str());
  }
  if (const int failed = t.send_request("12INI", "db400_lee_grafico. Peticion")) return failed;
  LinkSlot& s = *t.slot();
  char* m = s.db400_mensaje.get();
  const auto& to_ansi = p.as400->tables.tabla_ebcdic_ansi;
  int frames = 0;
  long long received = 0;
  DocumentFrame frame;
  for (;;) {
    const int length = Rec_DAXTCP(p, igene, m);
    if (length < 0) return t.unavailable();
    // The sub-header comes in EBCDIC whatever the link's translation says.
    for (int i = 0; i < SUB_HEADER && i < length; ++i)
      m[i] = static_cast<char>(to_ansi[static_cast<unsigned char>(m[i])]);
    std::string why;
    if (!parse_document_frame(std::string_view(m, static_cast<size_t>(length)), frame, why))
      return t.bad_reply(why);
    slot_log1f(p, igene, "recibimos: [%c%c%c%c%c%c%c%c%c%c]\n", m[0], m[1], m[2], m[3], m[4], m[5],
               m[6], m[7], m[8], m[9]);
    ++frames;
    if (frame.error()) break;
    if (!c.sink->write(frame.data.data(), frame.data.size())) {
      // The rest of the document has nowhere to go; the listener is still sending it.
      const int error = errno;
      return t.abandon(mode == 1 ? -(error ? error : EIO) : ERROR_LINK_LOST,
                       mode == 1
                           ? strprintf("Error al escribir [%s] errno=[%d]\n", c.file.c_str(), error)
                           : std::string("La pagina ya no recibe el documento"));
    }
    received += static_cast<long long>(frame.data.size());
    if (frame.last()) break;
  }
  s.db400_binario = 0;
  const std::string sctl(frame.sctl);
  slot_log1f(p, igene, "db400_lee_grafico. tras bucla. sctl=(%s)\n", sctl.c_str());
  if (!frame.error()) {
    slot_log1f(p, igene, "db400_lee_grafico. envios (%d) cars (%lld) sctl=(%s) finalizado\n",
               frames, received, sctl.c_str());
    return 1;
  }
  // The error reply: the rest of it in EBCDIC too.
  const size_t length = static_cast<size_t>(s.reply_length);
  for (size_t i = SUB_HEADER; i < length; ++i)
    m[i] = static_cast<char>(to_ansi[static_cast<unsigned char>(m[i])]);
  slot_log1f(p, igene, "db400_lee_grafico. dentro del if. sctl=(%s)\n", sctl.c_str());
  const int code = t.listener_error(std::string_view(m, length));
  slot_log1f(p, igene, "exec_db400. pone ilen=%zu saux=[%s] [%s] \n", length,
             g.document_text2.c_str(), g.document_text2.c_str());
  return code;
}

}  // namespace

DocResult store_document_as400(DocumentCall& c) {
  const int r = db400_graba_grafico(c);
  slot_log1f(c.p, c.igene, "daxdb_graba_grafico. retorna: %d \n", r);
  return r < 0 ? DocResult::failed : DocResult::done;
}

DocResult read_document_as400(DocumentCall& c) {
  const int r = db400_lee_grafico(c);
  slot_log1f(c.p, c.igene, "daxdb_lee_grafico. retorna: %d \n", r);
  return r < 0 ? DocResult::failed : DocResult::done;
}

}  // namespace ketu
