// The calls of the module from the page, counted per thread, and the releases that
// wait for the thread's outermost call to return.
//
// Page code that runs during a call (the destructor of a value the call replaced, an
// error handler, an output callback) may call the module again on the same thread.
// Such a nested call must not free what the calls beneath it still read, so a release
// it asks for waits until the outermost call of its thread has returned. Each thread
// (a request thread of a threaded server) counts only its own calls.
#pragma once

namespace ketu {

struct Process;

// The scope of one call from the page. When the outermost call of the thread ends,
// the releases asked for by the calls nested in it are done.
class ModuleCall {
 public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
};

// liberar: at once when no other call of this thread is running beneath the current
// one, else when the outermost one returns. A slot asked for twice is released once.
void liberar_when_idle(Process& p, int igene);

// The end of a request. A call whose frames the request abandoned (a fatal error while
// a fiber held the call suspended) never returns: the thread's count starts again
// from zero and what waited for it is done now.
void finish_abandoned_calls();

}  // namespace ketu
