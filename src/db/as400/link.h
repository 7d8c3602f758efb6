// The AS/400 link: one TCP connection per session slot to the listener, strictly one
// request followed by one reply on it. The per-slot tables hold 80 entries indexed by
// the slot, so the link serves slots 1 to 79.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "db/as400/ebcdic.h"

namespace ketu {

struct Process;

constexpr int MSLOT400 = 80;               // entries of the per-slot tables
constexpr int FRAME_SIZE = 66000;          // a frame buffer, header included
constexpr int FRAME_HEADER = 10;           // "%.10d": 10 + payload length
constexpr int MAX_SEND_PAYLOAD = 65990;    // what a sent frame carries at most
constexpr int MAX_RECEIVED_FRAME = 65999;  // a received frame, header included
constexpr unsigned char DEFAULT_LINK_SHIFT = 0x2B;

// petierror: the slot's last transport step. Once it is not 0 on a link that was
// opened, it stays so until the slot is released: the link is never opened again
// behind the page's back (a new listener job would lose what the old one held).
enum Petierror : int {
  LINK_HEALTHY = 0,
  LINK_WOULD_BLOCK = 1,  // a send reported as one that would block, counted as sent
  LINK_SEND_FAILED = 2,
  LINK_RECV_FAILED = 3,
  LINK_PEER_CLOSED = 4,
  LINK_BAD_REPLY = 5,  // a reply that no listener may send: the link was closed
  LINK_TIMED_OUT = 6,  // no reply within KETU_LINK_TIMEOUT: the link was closed
  LINK_ABANDONED = 7,  // this side stopped an exchange halfway: the link was closed
  LINK_OPENING = 9,
};

struct LinkSlot {
  int db400_socket = -1;
  // 1 from the moment the link is opened and initialised until the slot is released,
  // also after a transport failure has closed its socket (petierror then says so).
  std::atomic<int> db400_conectado{0};
  // Written by the slot's own page only; atomics because the full trace of any slot
  // and the status report of any page read them while their page writes them.
  std::atomic<int> petierror{0};
  int db400_binario = 0;
  int db400_desplaza = 0;
  int db400_iservport = 0;
  int db400_abrir_bd_reintentos = 0;
  int db400_iresto = 0;
  int reply_length = 0;  // payload length of the last reply received
  // Taken when the slot first opens a link: 80 idle slots cost nothing.
  std::unique_ptr<char[]> db400_resto;    // FRAME_SIZE
  std::unique_ptr<char[]> db400_mensaje;  // FRAME_SIZE
  std::unique_ptr<char[]> frame;          // FRAME_SIZE, the frame being sent
  std::string failure;                    // what the last transport failure was

  bool has_buffers() const { return db400_mensaje != nullptr; }
  void ensure_buffers();
};

struct As400Link {
  EbcdicTables tables;
  int ebcdic = 0;                            // WWW_EBCDIC: 1 translates
  unsigned char shift = DEFAULT_LINK_SHIFT;  // KETU_LINK_SHIFT
  int timeout_ms = -1;                       // KETU_LINK_TIMEOUT, -1 = wait forever
  std::array<LinkSlot, MSLOT400> slots;
};

// The process's link, made at start-up when the AS/400 is in use; nullptr otherwise.
As400Link* link400(Process& p);
// Step 19 of start-up, the layer's open_process: the sessions of the link (nglobal1),
// the slots marked unconnected, the link settings, the tables.
void open_process_as400(Process& p);
// Whether the slot number may reach the per-slot tables.
inline bool slot_on_link(int igene) {
  return igene >= 1 && igene < MSLOT400;
}

// Env_DAXTCP / Rec_DAXTCP. n: the payload length, 0 = the NUL-terminated text,
// -1 = that text and its NUL. Results below 0 end the caller's exchange; a failed
// receive has closed the slot's connection (its bytes can no longer be trusted to
// start a frame).
int Env_DAXTCP(Process& p, int igene, const char* data, int translate, int n);
int Rec_DAXTCP(Process& p, int igene, char* destination);
// One exchange on the slot's message buffer: the request sent with length 0, the reply
// received into the same buffer. The reply length, or -1.
int exchange(Process& p, int igene);
// The same, the reply received into reply (at least FRAME_SIZE bytes) instead.
int exchange(Process& p, int igene, char* reply);

// Closes the slot's socket after a failure (petierror says which) or a set-up attempt
// that did not succeed; the bytes carried over go with it. The slot stays as it is:
// a link that was opened is not opened again until the slot is released.
void close_link(Process& p, int igene);
// The link a statement, command or document needs: true when the slot's link is open
// and healthy. A slot that has not yet tried to open one since it was claimed gets one
// attempt; a slot whose link failed, or whose set-up failed, gets none (daxdb_ping
// starts a failed set-up over; a failed link waits for the slot's release).
bool ensure_link(Process& p, int igene);
// The slot's release (liberar): its connection closed with the session log line, and
// the slot's link state cleared for the next session.
void release_link(Process& p, int igene);
// A forked child forgets the connections of its parent (its copies closed, never shut down).
void forget_inherited_links(Process& p);

}  // namespace ketu
