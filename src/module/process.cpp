#include "module/process.h"

namespace ketu {

// Process's constructor and destructor are defined with the product layers
// (db/process_parts.cpp): the parts it owns are complete types only there.

Process& process() {
  // Never destroyed: request threads and exit handlers may still reach it.
  static Process* const the_process = new Process;
  return *the_process;
}

}  // namespace ketu
