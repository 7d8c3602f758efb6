// Claiming, opening and releasing cursor entries.
#pragma once

#include <string>

namespace ketu {

class Host;
struct Process;

// Start-up: every entry 1..ncursor-1 free.
void init_cursor_table(Process& p);

// nuevo_cursor: claims the first free entry for the slot (under ocupado) and then opens
// its product side (outside it); 0 (with the page message) when none is free.
int nuevo_cursor(Process& p, Host& host, int igene);

// The claim in place of a free entry the page named: claimed under ocupado and opened
// as nuevo_cursor opens one. False when another slot took it first.
bool claim_cursor_in_place(Process& p, Host& host, int igene, int icursor);

// liberar_cursor: closes and frees one cursor of the slot.
void liberar_cursor(Process& p, int igene, int icursor);

// The cursor part of a slot's release; returns the entries still in use afterwards.
int release_slot_cursors(Process& p, int igene);

// The database a slot's cursors work in: the slot's WWW_NOMBREBD, else the process's.
std::string cursor_database(const Process& p, int igene);

// Whether a cursor number can reach the table (1..ncursor-1).
bool cursor_in_table(const Process& p, long long icursor);

// The session log's line for a fetched value cut to the kept bytes of its buffer
// (whole: the value's length, or below 0 when the driver does not know it).
void log_cut_value(Process& p, int igene, int icursor, const char* column, long long kept,
                   long long whole);

}  // namespace ketu
