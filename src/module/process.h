// The process state: every fixed, process-wide table of the module, owned by one
// object. The module has one (process()); core tests make their own.
//
// Locks, each with the scope it guards:
//   process_number_lock  the claim of iproces at start-up;
//   slot_lock            slot allocation, and the final freeing of a slot;
//   ocupado              the claim of a cursor entry (nuevo_cursor and the claim in
//                        place of daxdb_exec); its area and handles are made after the
//                        claim, outside the lock, by the page that owns it.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "db/cursor_table.h"
#include "module/settings.h"
#include "module/slots.h"
#include "module/table_lists.h"
#include "module/trace.h"
#include "platform/files.h"

namespace ketu {

constexpr int MPID = 99;

class OdbcConnections;    // db/odbc/odbc.h
struct SqlServerSession;  // db/sqlserver/sqlserver.h
struct OracleSession;     // db/oracle/oracle.h
struct As400Link;         // db/as400/link.h

// The ODBC connections hold the driver manager's handle types, which only the ODBC
// folders see: they are freed there (db/odbc/layer.cpp), not where the state is dropped.
struct FreeOdbcConnections {
  void operator()(OdbcConnections* connections) const;
};

struct Process {
  Process();
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  Trace trace;
  pid_t pid = 0;
  int iproces = -1;
  Settings settings;

  std::mutex process_number_lock;
  LockedFile control_file;

  std::mutex slot_lock;
  std::atomic<int> slot_lock_held{0};  // shown by the slot-allocation log
  std::atomic<int> igeneral{0};        // read by the slot-allocation log before the lock
  std::array<General, MGLOBAL + 1> general;

  std::mutex ocupado;
  std::array<CursorEntry, MCURSOR + 1> cursor;
  std::unique_ptr<OdbcConnections, FreeOdbcConnections> odbc;
  std::unique_ptr<SqlServerSession> sqlserver;
  std::unique_ptr<OracleSession> oracle;
  std::unique_ptr<As400Link> as400;  // made at start-up when the AS/400 is in use

  TableList sqlini, db400ini, daxbase;  // isqlini, idb400ini, idaxbase
  std::array<unsigned char, 256> tabla_ansi_oem{};
  std::array<unsigned char, 256> tabla_oem_ansi{};

  std::atomic<int> kdaxinfo_counter{1};
  std::atomic<int> load_counter{0};

  // Whether a slot index may reach the table (0..nglobal).
  bool slot_in_table(long long igene) const { return igene >= 0 && igene <= settings.nglobal; }
  int io_test() const { return trace.io_test.load(std::memory_order_relaxed); }
};

// The module's one process state.
Process& process();

}  // namespace ketu
