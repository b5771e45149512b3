#include "host/host.h"

namespace host {

namespace {

// Null until a test puts a host in place; read by signal handlers, so never built lazily there.
Host* current_host = nullptr;

}  // namespace

Host& CurrentHost() { return current_host != nullptr ? *current_host : DefaultHost(); }
void UseHost(Host& host) { current_host = &host; }

void EndProcess(int status) {
  CurrentHost().EndProcess(status);
  // A host whose end came back must still not let the run go on.
  __builtin_trap();
}

}  // namespace host
