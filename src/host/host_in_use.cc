// The host in use where tests and fuzzers put a host of their own in its place: every build but
// VXDORCNV.COM's, whose own host file names the one host it has.

#include "host/host.h"

namespace host {

namespace {

// Null until a test puts a host in place; read by signal handlers, so never built lazily there.
Host* current_host = nullptr;

}  // namespace

Host& CurrentHost() { return current_host != nullptr ? *current_host : DefaultHost(); }
void UseHost(Host& host) { current_host = &host; }

}  // namespace host
