// Session slots: the process-wide table `general`, slot allocation and release, the
// session number and its decoding, and the session log of each slot.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "module/binding.h"
#include "platform/files.h"
#include "platform/fixed_text.h"
#include "module/variable_block.h"

namespace ketu {

class Host;
struct Process;

struct General {
  std::atomic<int> used{0};  // read by revisa_sesion of any page
  int ientomalloc = 0;
  int ipostmalloc = 0;
  std::unique_ptr<VariableBlock> entorno;
  std::unique_ptr<VariableBlock> post;
  LogFile fe;  // the session log
  int abierto = 0;
  FILE* search_file = nullptr;
  int search_open = 0;
  int icurtradu = -1;
  int icurgrafico = -1;
  FixedText<30> usuario;
  FixedText<6> idioma;
  int match_count = 0;
  FixedText<40> document_text1;
  FixedText<100> document_text2;
  FixedText<100> search_path;
  int cargado = 0;

  // For taking idle slots back (KETU_SLOT_IDLE_SECONDS). lease counts the claims of
  // the slot; in_call counts the calls inside it; last_call is when the latest one
  // ended (monotonic_ms); taking is set while the slot is being taken back.
  std::atomic<unsigned> lease{0};
  std::atomic<int> in_call{0};
  std::atomic<long long> last_call{0};
  std::atomic<int> taking{0};

  // The client the session belongs to (module/binding.h): set as the slot is claimed,
  // cleared first when it is released or taken back.
  SlotOwner owner;

  void reset();  // the start-up state of an entry
};

// A page's call on one slot. While it lives the slot is not taken back. When idle
// slots may be taken back (and only then: otherwise it does nothing), it marks the
// slot's last call at its end, and tells whether the slot was taken from this request
// since the request claimed it.
class SlotCall {
 public:
  SlotCall() = default;
  SlotCall(Process& p, long long igene);
  SlotCall(SlotCall&& other) noexcept;
  SlotCall& operator=(SlotCall&& other) noexcept;
  ~SlotCall();

  // The slot this request claimed has been claimed again since (taken back): its
  // session is gone, and the call must not touch what is now another page's.
  bool no_longer_callers() const { return no_longer_callers_; }
  // The call was refused: it is not the owner's, and does not keep the slot alive.
  void not_the_owner() { no_longer_callers_ = true; }

 private:
  void leave();
  General* slot_ = nullptr;
  bool no_longer_callers_ = false;
};

// The outcome of decoding a session argument: the slot index, held for the call.
class DecodedSession {
 public:
  DecodedSession() = default;
  DecodedSession(int igene, SlotCall call) : igene_(igene), call_(std::move(call)) {}
  explicit operator bool() const { return igene_.has_value(); }
  bool has_value() const { return igene_.has_value(); }
  int operator*() const { return *igene_; }

 private:
  std::optional<int> igene_;
  SlotCall call_;
};

// A new request begins on this thread: it has claimed no slot yet.
void begin_request();

// obtener_general: claims a free slot (round robin) for the client of the request,
// -1 when every slot is in use or no session may be opened for it (module/binding.h;
// function names the PHP function in the warning).
int obtener_general(Process& p, Host& host, const char* function = "daxdb_sesion");
// liberar: releases everything the slot holds and frees it.
void liberar(Process& p, int igene);
// With no slot free and KETU_SLOT_IDLE_SECONDS set: takes back the slot whose last
// call is the oldest, when that is older than the setting and no call is inside it.
// Its cursors, blocks and logs are released as daxdb_end releases them, it stays in
// use, marked as being taken, for the caller to claim; 0 when no slot is idle. The
// caller holds the slot lock.
int take_back_idle_slot_locked(Process& p);
// revisa_sesion: prints the session messages into the page.
void revisa_sesion(Process& p, Host& host, long long igene, const char* function);

// Decodes a session argument of a PHP function: empty means "return FALSE" (an
// over-long string, warned; a slot outside the table, one taken back from this
// request, or a session of another client, refused after the messages).
DecodedSession decode_session(Process& p, Host& host, std::string_view sesion,
                              const char* function);

// ugene of a slot index.
long long session_number(const Process& p, int igene);

// Session log of a slot: at level 1; at any level (level not 0 and log open); at level 2.
// The f forms format their line only when it will be written: they sit on the paths
// of every statement and row.
void slot_log1(Process& p, int igene, std::string_view text);
void slot_log_any(Process& p, int igene, std::string_view text);
void slot_log2(Process& p, int igene, std::string_view text);
void slot_log1f(Process& p, int igene, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void slot_log_anyf(Process& p, int igene, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void slot_log2f(Process& p, int igene, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace ketu
