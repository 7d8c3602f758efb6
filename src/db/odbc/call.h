// The ODBC layer's own helpers over the driver manager: the shared ones (api.h, which
// includes the ODBC headers for the layer's files) and the process's connections.
#pragma once

#include <mutex>

#include "db/odbc/api.h"
#include "db/odbc/odbc.h"

namespace ketu {

struct Process;

// The process's connections, made on first use.
OdbcConnections& connections(Process& p);

// A scope of calls on a cursor's statement: on the single connection of a driver that is
// not thread-safe they hold its call lock, so no two threads are inside the driver on it
// at once. In the per-cursor mode each cursor has a connection of its own: no lock.
class ConnectionCalls {
 public:
  explicit ConnectionCalls(Process& p);

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace ketu
