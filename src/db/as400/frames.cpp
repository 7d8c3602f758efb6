// Framing and transport: Env_DAXTCP and Rec_DAXTCP on the slot's socket, the carry-over
// of bytes past a frame, the translation and the byte shift.
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/as400/link.h"
#include "db/as400/reply.h"
#include "module/process.h"
#include "module/status.h"
#include "platform/text.h"

namespace ketu {

void LinkSlot::ensure_buffers() {
  if (db400_mensaje) return;
  db400_resto = std::make_unique<char[]>(FRAME_SIZE);
  db400_mensaje = std::make_unique<char[]>(FRAME_SIZE);
  frame = std::make_unique<char[]>(FRAME_SIZE);
}

As400Link* link400(Process& p) {
  return p.as400.get();
}

void close_link(Process& p, int igene) {
  LinkSlot& s = p.as400->slots[igene];
  if (s.db400_socket >= 0) ::close(s.db400_socket);
  s.db400_socket = -1;
  s.db400_iresto = 0;
}

namespace {

// The slot as a new session finds it: no link, no failure.
void clear_link(Process& p, int igene) {
  LinkSlot& s = p.as400->slots[igene];
  close_link(p, igene);
  s.db400_conectado = 0;
  s.petierror = LINK_HEALTHY;
  s.failure.clear();
}

// A receive that cannot go on: the slot's state says why, and the connection is closed,
// since the next bytes on it could not be trusted to start a frame.
int receive_failed(Process& p, int igene, int petierror, std::string why) {
  LinkSlot& s = p.as400->slots[igene];
  s.petierror = petierror;
  s.failure = std::move(why);
  status_product_error(Product::as400);
  slot_log1f(p, igene, "Rec_DAXTCP : %s\n", s.failure.c_str());
  close_link(p, igene);
  return -1;
}

// Waits for bytes on the socket for the link's time-out; false when none came in time.
bool readable_in_time(int fd, int timeout_ms) {
  if (timeout_ms < 0) return true;
  pollfd pfd{fd, POLLIN, 0};
  for (;;) {
    int rc = ::poll(&pfd, 1, timeout_ms);
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return true;  // the read reports the error
  }
}

}  // namespace

int Env_DAXTCP(Process& p, int igene, const char* data, int translate, int n) {
  As400Link& link = *p.as400;
  LinkSlot& s = link.slots[igene];
  if (s.db400_socket < 0 || !s.has_buffers()) {
    // A slot with no link of its own never writes on a socket it does not own; a link
    // that failed keeps the reason of its failure.
    if (s.petierror == LINK_HEALTHY) {
      s.petierror = LINK_SEND_FAILED;
      s.failure = "la sesion no tiene conexion abierta";
    }
    return -1;
  }
  if (n == 0)
    n = static_cast<int>(std::strlen(data));
  else if (n == -1)
    n = static_cast<int>(std::strlen(data)) + 1;
  if (n < 0 || n > MAX_SEND_PAYLOAD) {
    s.failure = strprintf("mensaje de %d bytes, maximo %d", n, MAX_SEND_PAYLOAD);
    slot_log1f(p, igene, "Env_DAXTCP : %s\n", s.failure.c_str());
    return -1;
  }
  char* frame = s.frame.get();
  std::snprintf(frame, FRAME_HEADER + 1, "%.10d", n + FRAME_HEADER);
  if (translate == 1) {
    const auto& to_ebcdic = link.tables.tabla_ansi_ebcdic;
    for (int i = 0; i < FRAME_HEADER; ++i)
      frame[i] = static_cast<char>(to_ebcdic[static_cast<unsigned char>(frame[i])]);
    const bool shifted = s.db400_desplaza == 1 && s.db400_binario == 0;
    for (int i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(data[i]);
      if (!(i >= 10 && s.db400_binario == 1)) c = to_ebcdic[c];
      if (shifted) c = static_cast<unsigned char>(c + link.shift);
      frame[FRAME_HEADER + i] = static_cast<char>(c);
    }
  } else {
    std::memcpy(frame + FRAME_HEADER, data, static_cast<size_t>(n));
  }
  const size_t total = static_cast<size_t>(n) + FRAME_HEADER;
  size_t sent = 0;
  while (sent < total) {
    // A listener that went away is an error of this exchange, never a SIGPIPE.
    ssize_t rc = ::send(s.db400_socket, frame + sent, total - sent, MSG_NOSIGNAL);
    if (rc > 0) {
      sent += static_cast<size_t>(rc);
      continue;
    }
    if (rc < 0 && errno == EINTR) continue;
    const int error = rc < 0 ? errno : EPIPE;
    s.petierror = LINK_WOULD_BLOCK;
    if (error == EWOULDBLOCK || error == EAGAIN) return n;  // counted as sent
    s.petierror = LINK_SEND_FAILED;
    s.failure = strprintf("fallo al enviar (%s)", std::strerror(error));
    status_product_error(Product::as400);
    slot_log1f(p, igene, "Env_DAXTCP-A : Fallo(send() failed with error %d)  -> rc(%d) .\n", error,
               -1);
    close_link(p, igene);
    return -1;
  }
  return n;
}

int Rec_DAXTCP(Process& p, int igene, char* destination) {
  As400Link& link = *p.as400;
  LinkSlot& s = link.slots[igene];
  if (s.db400_socket < 0 || !s.has_buffers()) {
    if (s.petierror == LINK_HEALTHY) {
      s.petierror = LINK_RECV_FAILED;
      s.failure = "la sesion no tiene conexion abierta";
    }
    return -1;
  }
  const bool translate = link.ebcdic == 1;
  const auto& to_ansi = link.tables.tabla_ebcdic_ansi;
  char header[FRAME_HEADER + 1] = {};
  long expected = FRAME_HEADER;
  long count = 0;
  while (count < expected) {
    const char* bytes;
    size_t got;
    size_t placed = 0;  // bytes after the header already at destination
    if (s.db400_iresto > 0) {
      // The carry-over opens the frame; bytes past this frame go back into it.
      got = static_cast<size_t>(s.db400_iresto);
      std::memcpy(s.frame.get(), s.db400_resto.get(), got);
      bytes = s.frame.get();
      s.db400_iresto = 0;
      s.db400_resto[0] = '\0';
    } else {
      if (!readable_in_time(s.db400_socket, link.timeout_ms))
        return receive_failed(p, igene, LINK_TIMED_OUT,
                              strprintf("sin respuesta en %d s", link.timeout_ms / 1000));
      // The payload is received at its place, never copied there: once the header is in,
      // the rest of the frame alone; before, the header's missing bytes to a buffer of
      // their own and what follows them to the payload's place.
      const size_t header_room =
          count < FRAME_HEADER ? static_cast<size_t>(FRAME_HEADER - count) : 0;
      ssize_t rc;
      if (header_room == 0) {
        rc = ::recv(s.db400_socket, destination + (count - FRAME_HEADER),
                    static_cast<size_t>(expected - count), 0);
      } else {
        iovec parts[2] = {{s.frame.get(), header_room},
                          {destination, static_cast<size_t>(MAX_RECEIVED_FRAME - FRAME_HEADER)}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        rc = ::recvmsg(s.db400_socket, &message, 0);
      }
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) {
        const int error = errno;
        slot_log1f(p, igene, "Rec_DAXTCP : Fallo-A(recv() failed with error %d)  -> rc(%d).\n",
                   error, -1);
        return receive_failed(p, igene, LINK_RECV_FAILED,
                              strprintf("fallo al recibir (%s)", std::strerror(error)));
      }
      if (rc == 0) {
        slot_log1f(p, igene, "Rec_DAXTCP : Fallo-B(Connection closed by server)  -> rc(%d).\n", 0);
        return receive_failed(p, igene, LINK_PEER_CLOSED, "el servidor cerro la conexion");
      }
      if (header_room == 0) {
        count += static_cast<long>(rc);
        continue;
      }
      bytes = s.frame.get();
      got = std::min(static_cast<size_t>(rc), header_room);
      placed = static_cast<size_t>(rc) - got;
    }
    size_t i = 0;
    // The header byte by byte, until its ten characters have come.
    for (; i < got && count < FRAME_HEADER; ++i) {
      const char c = bytes[i];
      header[count++] = translate ? static_cast<char>(to_ansi[static_cast<unsigned char>(c)]) : c;
      if (count == FRAME_HEADER) {
        const auto length = frame_length(header, MAX_RECEIVED_FRAME);
        if (!length) {
          const bool digits = std::strspn(header, "0123456789") == FRAME_HEADER;
          return receive_failed(
              p, igene, LINK_BAD_REPLY,
              digits ? strprintf("longitud de trama %s fuera de 10..%d", header, MAX_RECEIVED_FRAME)
                     : strprintf("cabecera de trama no numerica [%s]", header));
        }
        expected = *length;
      }
    }
    if (placed > 0) {
      // The header came whole with them: what lies past the frame goes to the carry-over.
      const size_t payload = std::min(placed, static_cast<size_t>(expected - count));
      count += static_cast<long>(payload);
      const size_t rest =
          std::min(placed - payload, static_cast<size_t>(FRAME_SIZE - s.db400_iresto));
      std::memcpy(s.db400_resto.get() + s.db400_iresto, destination + payload, rest);
      s.db400_iresto += static_cast<int>(rest);
      continue;
    }
    // Then the payload at its place, and what lies past the frame into the carry-over.
    const size_t payload = std::min(got - i, static_cast<size_t>(expected - count));
    std::memcpy(destination + (count - FRAME_HEADER), bytes + i, payload);
    count += static_cast<long>(payload);
    i += payload;
    const size_t rest = std::min(got - i, static_cast<size_t>(FRAME_SIZE - s.db400_iresto));
    std::memcpy(s.db400_resto.get() + s.db400_iresto, bytes + i, rest);
    s.db400_iresto += static_cast<int>(rest);
  }
  const long length = expected - FRAME_HEADER;
  if (length > 0 && s.db400_binario == 0) {
    if (translate) {
      const bool shifted = s.db400_desplaza == 1;
      for (long i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(destination[i]);
        if (shifted) c = static_cast<unsigned char>(c - link.shift);
        destination[i] = static_cast<char>(to_ansi[c]);
      }
    }
    destination[length] = '\0';
  }
  s.reply_length = static_cast<int>(length);
  return static_cast<int>(length);
}

int exchange(Process& p, int igene, char* reply) {
  LinkSlot& s = p.as400->slots[igene];
  if (Env_DAXTCP(p, igene, s.db400_mensaje.get(), p.as400->ebcdic, 0) < 0) return -1;
  return Rec_DAXTCP(p, igene, reply);
}

int exchange(Process& p, int igene) {
  return exchange(p, igene, p.as400->slots[igene].db400_mensaje.get());
}

void release_link(Process& p, int igene) {
  if (!p.as400 || !slot_on_link(igene)) return;
  const bool had_link = p.as400->slots[igene].db400_conectado == 1;
  clear_link(p, igene);
  if (had_link) slot_log_anyf(p, igene, "liberar. cierra conexion iserie (%d)\n", igene);
}

void forget_inherited_links(Process& p) {
  if (!p.as400) return;
  for (int i = 1; i < MSLOT400; ++i) clear_link(p, i);
}

}  // namespace ketu
