// Set-up of a slot's link: the port (fixed per slot, or asked of the listener), the
// connection and its "20" and "01" exchanges, and daxdb_ping.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/as400/as400.h"
#include "db/routing.h"
#include "module/config_files.h"
#include "module/host.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "module/page_variables.h"

namespace ketu {

namespace {

// The server of the settings as an IPv4 address: dotted, or resolved by name.
bool resolve_server(const std::string& server, in_addr& out, std::string& why) {
  if (server.empty()) {
    why = "WWW_SERVAS no tiene valor";
    return false;
  }
  if (inet_pton(AF_INET, server.c_str(), &out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(server.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    why = strprintf("servidor %s no encontrado (%s)", server.c_str(), gai_strerror(rc));
    return false;
  }
  out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool port_in_range(long long port) {
  return port >= 1 && port <= 65535;
}

// Connects the socket, within the link's time-out when one is set.
bool connect_in_time(int fd, const in_addr& address, int port, int timeout_ms, int& error) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr = address;
  const int flags = fcntl(fd, F_GETFL, 0);
  if (timeout_ms >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  error = rc == 0 ? 0 : errno;
  if (rc != 0 && error == EINPROGRESS) {
    pollfd pfd{fd, POLLOUT, 0};
    rc = ::poll(&pfd, 1, timeout_ms);
    socklen_t length = sizeof error;
    if (rc <= 0)
      error = ETIMEDOUT;
    else
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  }
  if (timeout_ms >= 0) fcntl(fd, F_SETFL, flags);
  return error == 0;
}

int fail_detection(Process& p, int igene, int fd, const std::string& why) {
  if (fd >= 0) ::close(fd);
  p.as400->slots[igene].failure = why;
  return -1;
}

// A socket for the link. Each closed link leaves its local port, one the system picked,
// waiting a minute (TIME_WAIT); marked reusable, that port never keeps a server of the
// host from starting to listen on it meanwhile.
int link_socket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a nicety only
  return fd;
}

}  // namespace

int db400_detecta_port(Process& p, int igene, const std::string& server, int base_port) {
  As400Link& link = *p.as400;
  slot_log1f(p, igene, "db400_detecta_port. Inicio, isesion(%d), server(%s), iservport(%d).\n",
             igene, server.c_str(), base_port);
  const std::string multias = env_get("WWW_MULTIAS");
  if (multias.empty() || multias[0] == '0') return base_port;
  if (!port_in_range(base_port))
    return fail_detection(p, igene, -1, strprintf("WWW_SERVPORT fuera de rango (%d)", base_port));
  int fd = link_socket();
  if (fd < 0) {
    slot_log1(p, igene, "db400_detecta_port. Error al ejecutar funcion socket.\n");
    return fail_detection(p, igene, -1, "sin socket");
  }
  slot_log1(p, igene, "db400_detecta_port. informa servercon.sin_addr.s_addr.\n");
  in_addr address{};
  std::string why;
  if (!resolve_server(server, address, why)) {
    slot_log1f(p, igene, "db400_detecta_port. Obtiene ip server (%s) ...\n", server.c_str());
    slot_log1f(p, igene, "db400_detecta_port. HOST (%s) no encontrado\n", server.c_str());
    return fail_detection(p, igene, fd, why);
  }
  slot_log1(p, igene, "db400_detecta_port. Inicia la conexion al server.\n");
  int error = 0;
  if (!connect_in_time(fd, address, base_port, link.timeout_ms, error)) {
    slot_log1f(p, igene,
               "db400_detecta_port. (1) Error de conexion al AS/400 identificado como (%s) puerto "
               "(%d).\nChequee esta identificacion y/o asegurese que se ejecuta el proceso PRAX en "
               "el AS/400.\nrc=%d\n",
               server.c_str(), base_port, error);
    slot_log1(p, igene, "db400_detecta_port. Fallo en la operacion connect ...\n");
    return fail_detection(
        p, igene, fd,
        strprintf("sin conexion a %s:%d (%s)", server.c_str(), base_port, std::strerror(error)));
  }
  slot_log1(p, igene, "db400_detecta_port. Conexion al server OK.\n");
  char request[8];
  std::snprintf(request, sizeof request, "%.2d%.5d", 97, 7);
  slot_log1f(p, igene, "db400_detecta_port. Envia NT->AS/400: [%s]\n", request);
  for (int i = 0; i < 7; ++i)
    request[i] =
        static_cast<char>(link.tables.tabla_ansi_ebcdic[static_cast<unsigned char>(request[i])]);
  slot_log1f(p, igene, "db400_detecta_port. Inicia envio al server del buffer(%s).\n", request);
  ssize_t rc = ::send(fd, request, 7, MSG_NOSIGNAL);
  if (rc <= 0) {
    slot_log1f(p, igene, "db400_detecta_port. Error en 'send' rc(%d)...\n", static_cast<int>(rc));
    return fail_detection(p, igene, fd, "fallo al pedir el puerto");
  }
  slot_log1(p, igene, "db400_detecta_port. Inicia recepcion del server.\n");
  // The reply is read until its seven characters have come, however it was split.
  char reply[10000];
  size_t got = 0;
  while (got < 7) {
    pollfd pfd{fd, POLLIN, 0};
    if (link.timeout_ms >= 0 && ::poll(&pfd, 1, link.timeout_ms) == 0)
      return fail_detection(p, igene, fd, "sin respuesta a la peticion de puerto");
    rc = ::recv(fd, reply + got, sizeof reply - got, 0);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) {
      slot_log1f(p, igene, "db400_detecta_port. Error en 'recv' rc(%d).\n", static_cast<int>(rc));
      return fail_detection(p, igene, fd, "respuesta a la peticion de puerto incompleta");
    }
    got += static_cast<size_t>(rc);
  }
  char text[13] = {};
  for (size_t i = 0; i < std::min<size_t>(got, 12); ++i)
    text[i] =
        static_cast<char>(link.tables.tabla_ebcdic_ansi[static_cast<unsigned char>(reply[i])]);
  slot_log1f(p, igene, "recibido=[%s]\n", text);
  ::close(fd);
  long long port = 0;
  for (int i = 2; i <= 6; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return fail_detection(p, igene, -1,
                            strprintf("puerto no numerico en la respuesta [%s]", text));
    port = port * 10 + (text[i] - '0');
  }
  if (port == 99999) {
    slot_log1f(p, igene,
               "db400_detecta_port. (2) Error de conexion al AS/400 identificado como (%s) puerto "
               "(%d).\nSuperado el numero maximo de sesiones definidas.\n",
               server.c_str(), base_port);
    p.as400->slots[igene].failure = "superado el numero maximo de sesiones definidas";
    return 99999;
  }
  if (!port_in_range(port))
    return fail_detection(p, igene, -1, strprintf("puerto fuera de rango (%lld)", port));
  slot_log1f(p, igene, "db400_detecta_port. detectado puerto (%d)\n", static_cast<int>(port));
  return static_cast<int>(port);
}

namespace {

int attempt_failed(Process& p, int igene, std::string why) {
  LinkSlot& s = p.as400->slots[igene];
  if (s.db400_socket >= 0) ::close(s.db400_socket);  // each attempt has a socket of its own
  s.db400_socket = -1;
  s.db400_conectado = 0;
  if (!why.empty()) {
    slot_log1f(p, igene, "db400_abrir_bd. %s\n", why.c_str());
    s.failure = std::move(why);
  }
  return 0;
}

}  // namespace

int db400_abrir_bd(Process& p, Host* host, int igene) {
  As400Link& link = *p.as400;
  LinkSlot& s = link.slots[igene];
  slot_log1f(p, igene, "db400_abrir_bd. Inicio conexion (%d)\n", igene);
  attempt_failed(p, igene, "");
  s.ensure_buffers();
  s.db400_binario = 0;
  s.db400_iresto = 0;
  s.db400_resto[0] = '\0';
  s.petierror = LINK_OPENING;
  const std::string server = env_get("WWW_SERVAS");
  const long long base_port = leading_number(env_get("WWW_SERVPORT"));
  slot_log1f(p, igene, "db400_abrir_bd. Servidor as detectado (%s) puerto (%d) ...\n",
             server.c_str(), static_cast<int>(base_port));
  if (!port_in_range(base_port))
    return attempt_failed(p, igene, strprintf("WWW_SERVPORT fuera de rango (%lld)", base_port));
  long long port;
  if (leading_number(env_get("WWW_MULTIAS")) != 0) {
    port = s.db400_iservport = db400_detecta_port(p, igene, server, static_cast<int>(base_port));
    if (port < 0) {
      slot_log1f(p, igene, "db400_abrir_bd. ERROR. db400_iservport[%d](%d).\n", igene,
                 static_cast<int>(port));
      return attempt_failed(p, igene, "");
    }
    slot_log1f(p, igene, "db400_abrir_bd. db400_iservport[%d](%d).\n", igene,
               static_cast<int>(port));
    if (port == 99999) return attempt_failed(p, igene, "");
  } else {
    port = base_port + igene - 1;
    if (!port_in_range(port))
      return attempt_failed(p, igene, strprintf("puerto de la sesion fuera de rango (%lld)", port));
    s.db400_iservport = static_cast<int>(port);
  }
  slot_log1f(p, igene, "db400_abrir_bd. Servidor as asignado (%s) puerto (%d) ...\n",
             server.c_str(), static_cast<int>(port));
  s.db400_socket = link_socket();
  if (s.db400_socket < 0) {
    slot_log1f(p, igene, "db400_abrir_bd. h_errno = %d  sd=%d\n", errno, s.db400_socket);
    return attempt_failed(p, igene, "sin socket");
  }
  slot_log1f(p, igene, "db400_abrir_bd. Informa serveraddr (%s) ...\n", server.c_str());
  in_addr address{};
  std::string why;
  if (!resolve_server(server, address, why)) {
    slot_log1f(p, igene, "db400_abrir_bd. Obtiene ip servidor (%s) ...\n", server.c_str());
    slot_log1f(p, igene, "db400_abrir_bd. HOST NOT FOUND --> h_errno = %d\n", 0);
    return attempt_failed(p, igene, why);
  }
  if (host) cargar_entorno(p, *host, igene);
  slot_log1f(p, igene, "db400_abrir_bd. Inicia la conexion al servidor (%s) ...\n", server.c_str());
  int error = 0;
  if (!connect_in_time(s.db400_socket, address, static_cast<int>(port), link.timeout_ms, error)) {
    slot_log1(p, igene, "db400_abrir_bd. Falla connect\n\n\n");
    return attempt_failed(
        p, igene,
        strprintf("sin conexion a %s:%lld (%s)", server.c_str(), port, std::strerror(error)));
  }
  s.petierror = LINK_HEALTHY;
  const std::string bufsize_text = env_get("WWW_BUFSIZE");
  const long long bufsize = bufsize_text.empty() ? 4096 : leading_number(bufsize_text);
  const std::string compri = env_get("WWW_COMPRI");
  s.db400_desplaza = 0;
  char* m = s.db400_mensaje.get();
  const std::string open_text =
      strprintf("WWW_COMPRI=%s,WWW_EBCDIC=%d", compri.c_str(), link.ebcdic);
  std::snprintf(m, FRAME_SIZE, "20%.3d%.5d%s", igene, static_cast<int>(open_text.size() + 15),
                open_text.c_str());
  slot_log1f(p, igene, "db400_abrir_bd. Envia : [%s]\n", m);
  int rc = Env_DAXTCP(p, igene, m, link.ebcdic, 0);
  if (rc < 0) return attempt_failed(p, igene, "");
  slot_log1f(p, igene, "db400_abrir_bd. Enviado: rc=%d [%s]\n", rc, m);
  if (!compri.empty()) s.db400_desplaza = static_cast<int>(leading_number(compri));
  rc = Rec_DAXTCP(p, igene, m);
  if (rc < 0) return attempt_failed(p, igene, "");
  slot_log1f(p, igene, "db400_abrir_bd. Recibe conexion: rc=%d  [%s]\n", rc, m);
  const std::string slibllocal = busca_entorno(p, igene, "WWW_LIBL");
  const std::string slibl = slibllocal.empty() ? env_get("WWW_LIBL") : slibllocal;
  slot_log1f(p, igene, "slibl=[%s]\nslibllocal=[%s]\n", slibl.c_str(), slibllocal.c_str());
  std::snprintf(m, FRAME_SIZE, "01%.3d%.5d%.5d%s", igene,
                static_cast<int>(std::clamp<long long>(bufsize, 0, 99999)),
                static_cast<int>(slibl.size() + 15), slibl.c_str());
  if (exchange(p, igene) < 0) return attempt_failed(p, igene, "");
  s.db400_conectado = 1;
  return 1;
}

bool ensure_link(Process& p, int igene) {
  LinkSlot& s = p.as400->slots[igene];
  if (s.db400_conectado == 1) return s.petierror == LINK_HEALTHY && s.db400_socket >= 0;
  if (s.petierror != LINK_HEALTHY) return false;
  return db400_abrir_bd(p, nullptr, igene) == 1;
}

namespace {

// The pause of a ping on a slot whose link reports a failure (WWW_THTIMEOUT, 300 ms
// when unset): a page that pings until the link answers does not spin.
void pause_after_failure(Process& p, int igene) {
  const std::string pause = env_get("WWW_THTIMEOUT");
  const long long ms = pause.empty() ? 300 : std::clamp<long long>(leading_number(pause), 0, 60000);
  slot_log1f(p, igene, "daxdb_ping. hace timeout %d\n", static_cast<int>(ms));
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string daxdb_ping(Process& p, Host& host, std::string_view sesion) {
  if (sesion.size() > 10) {
    host.warn("Sesion pasa de la maxima longitud");
    return "1";
  }
  auto decoded = decode_session(p, host, sesion, "daxdb_ping");
  if (!decoded) return "1";
  const int igene = *decoded;
  revisa_sesion(p, host, igene, "daxdb_ping");
  slot_log1f(p, igene, "daxdb_ping_n. igene=%d usado=%d\n", p.general[igene].abierto, igene);
  if (!link_in_use(p.settings)) return "0";
  if (!p.as400 || !slot_on_link(igene)) {
    host.print(
        strprintf("daxdb_ping - sesion (%d) fuera del enlace con el ISERIES (sesiones 1 a "
                  "%d)<br>",
                  igene, MSLOT400 - 1));
    return "1";
  }
  LinkSlot& s = p.as400->slots[igene];
  if (s.db400_conectado == 1 && s.petierror != LINK_HEALTHY) {
    // The link failed after it was opened: it stays failed until the slot is released.
    slot_log1f(p, igene, "daxdb_ping. conexion caida, petierror=%d (%s)\n", s.petierror.load(),
               s.failure.c_str());
    pause_after_failure(p, igene);
    return "1";
  }
  if (s.db400_conectado == 0) {
    s.db400_abrir_bd_reintentos = 0;
    for (;;) {
      int rc = db400_abrir_bd(p, &host, igene);
      host.server_log(
          strprintf("daxdb_ping. despues db400_abrir_bd. *%s* db400_iservport[%d](%d).\n",
                    s.db400_abrir_bd_reintentos == 0 ? "a" : "b", igene, s.db400_iservport));
      if (rc == 1) {
        slot_log1f(p, igene, "daxdb_ping. db400_abrir_bd - rc1(%d), SUCCEED(%d), FAIL(%d)\n", rc, 1,
                   0);
        break;
      }
      slot_log1f(p, igene, "main-ERROR. db400_abrir_bd - rc1(%d), SUCCEED(%d), FAIL(%d)\n", rc, 1,
                 0);
      if (++s.db400_abrir_bd_reintentos >= 25) {
        slot_log1f(p, igene,
                   "daxdb_ping. ERROR. db400_abrir_bd. - exit - rc1(%d), SUCCEED(%d), FAIL(%d), "
                   "db400_abrir_bd_reintentos[%d](%d), db400_iservport[%d](%d)\n",
                   rc, 1, 0, igene, s.db400_abrir_bd_reintentos, igene, s.db400_iservport);
        host.print("\n<BR>\n<BR>\n");
        host.print(
            "En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, "
            "reintentelo mas tarde.<br>\n");
        return "1";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  }
  std::snprintf(s.db400_mensaje.get(), FRAME_SIZE, "1001");
  slot_log1(p, igene, "daxdb_ping. Solicita: [1001]\n");
  if (exchange(p, igene) < 0) return "1";
  const char* m = s.db400_mensaje.get();
  slot_log1f(p, igene, "daxdb_ping. finalizado: [%c%c%c%c]   error=[%d]\n", m[0], m[1], m[2], m[3],
             s.petierror.load());
  if (s.petierror != LINK_HEALTHY) {
    pause_after_failure(p, igene);
    return "1";
  }
  return "0";
}

void load_ebcdic_tables(Process& p) {
  EbcdicTables& t = p.as400->tables;
  t = EbcdicTables();
  const std::string path = config_path(p, "ebcdic." + env_get("WWW_LANG"));
  p.trace.line(strprintf("Intenta cargar (%s)\n", path.c_str()));
  std::ifstream file(path, std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    apply_ebcdic_file(t, text.str());
  }
  build_character_tables(p);
  std::string windows, ansi;
  for (int i = 0; i < 256; ++i) {
    if (p.tabla_ansi_oem[i] == p.tabla_oem_ansi[i]) continue;
    windows += static_cast<char>(p.tabla_oem_ansi[i]);
    ansi += static_cast<char>(p.tabla_ansi_oem[p.tabla_oem_ansi[i]]);
  }
  p.trace.line("windows=[" + windows + "]\nansi   =[" + ansi + "]\n");
}

// Step 19 of start-up for the link: the sessions it serves, its slots marked
// unconnected, its settings, and the character tables (the EBCDIC ones with the site's
// translation file). No connection yet: a slot opens its own when it first needs one.
void open_process_as400(Process& p) {
  Settings& settings = p.settings;
  const long long n = leading_number(env_get("WWW_GLOBAL1"));
  settings.nglobal1 = n > 0 ? static_cast<int>(std::min<long long>(n, MGLOBAL)) : settings.nglobal;
  for (int i = 1; i <= settings.nglobal1; ++i)
    p.trace.line(strprintf("minit_ketu ---- Activa sesiones de as/400. n global=(%d,%d)\n",
                           settings.nglobal1, i));
  if (!p.as400) p.as400 = std::make_unique<As400Link>();
  As400Link& link = *p.as400;
  link.ebcdic = p.settings.ebcdic;
  link.shift = byte_setting("KETU_LINK_SHIFT", DEFAULT_LINK_SHIFT);
  const long long timeout = leading_number(env_get("KETU_LINK_TIMEOUT"));
  link.timeout_ms = timeout > 0 ? static_cast<int>(std::min<long long>(timeout, 86400) * 1000) : -1;
  for (LinkSlot& s : link.slots) s.db400_conectado = 0;
  load_ebcdic_tables(p);
}

}  // namespace ketu
