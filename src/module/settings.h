// Start-up settings: environment values read once into process-wide values. The
// settings read at the time of use are read where they are used (env_get).
#pragma once

#include <string>

#include "module/db_types.h"

namespace ketu {

constexpr int MGLOBAL = 400;  // session slots at most
constexpr int MCURSOR = 400;  // cursor entries at most
constexpr size_t MAX_ROOT = 99;
constexpr size_t MAX_ISOLATION = 127;
constexpr size_t MAX_DATEFORMAT = 31;

#ifdef _WIN32
inline constexpr const char* DEFAULT_ROOT = "c:\\inetpub\\wwwroot";
#else
inline constexpr const char* DEFAULT_ROOT = "/var/www/html";
#endif

struct Settings {
  std::string merko;  // MERKO_ prefix replacement
  int tipobd = SQLSERVER;
  int tipobd1 = NONE;
  // The database an AS/400 configuration found beside the link (ODBC or SQL Server), kept
  // apart from tipobd1, which WWW_TIPOBD1 turns into the link itself: start-up logs in to it.
  int companion = NONE;
  int origen = SQLSERVER;
  int tipodbc = 1;
  int icerrarcur = 1;
  int irene = 0;
  int nglobal = MGLOBAL;
  std::string www_global;  // text of WWW_GLOBAL, for the start-up trace
  std::string www_tipobd;  // text of WWW_TIPOBD, for the start-up trace
  int ebcdic = 0;
  int ncursor = MCURSOR;
  std::string isolation;
  bool ansitooem = false;
  std::string dateformat = "dmy";
  int nglobal1 = MGLOBAL;
  // KETU_SLOT_IDLE_SECONDS: when above 0, a slot whose last call is that old may be
  // taken back when no slot is free. 0 keeps every slot until its page ends it.
  int slot_idle_seconds = 0;
  // KETU_SESSION_BINDING: sessions opened for a browser are its own (module/binding.h);
  // 0 lets any request use any session by its number.
  bool session_binding = true;
};

// WWW_ROOT, or the default when absent or empty; a value over 99 characters is cut.
std::string read_root();

// Steps 10 and 11 of start-up: MERKO_, then the database and slot settings in order
// (with KETU_SLOT_IDLE_SECONDS and KETU_SESSION_BINDING).
void read_database_settings(Settings& s);
// Step 15: WWW_CURSOR.
void read_cursor_setting(Settings& s);
// Step 16: WWW_ISOLATION, WWW_ANSITOOEM, WWW_DATEFORMAT.
void read_session_settings(Settings& s);
// Step 17: the companion database of an AS/400 configuration, then WWW_TIPOBD1 naming
// the AS/400 link as the second product.
void choose_companion(Settings& s);

// WWW_DESARROLLO 1: database errors are printed into the page too. Read at each use, so
// that a page's daxdb_putenv("WWW_DESARROLLO", ...) holds for its next error.
bool desarrollo();

}  // namespace ketu
