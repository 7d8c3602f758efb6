// Session slots: the process-wide table `general`, slot allocation and release, the
// session number and its decoding, and the session log of each slot.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/fixed_text.h"
#include "session/variable_block.h"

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

  void reset();  // the start-up state of an entry
};

// obtener_general: claims a free slot (round robin), -1 when every slot is in use.
int obtener_general(Process& p, Host& host);
// liberar: releases everything the slot holds and frees it.
void liberar(Process& p, int igene);
// revisa_sesion: prints the session messages into the page.
void revisa_sesion(Process& p, Host& host, long long igene, const char* function);

// Decodes a session argument of a PHP function: nullopt means "return FALSE" (an
// over-long string, warned, or a slot outside the table, refused after the messages).
std::optional<int> decode_session(Process& p, Host& host, std::string_view sesion,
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
