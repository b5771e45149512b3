#include "host/host.h"

namespace host {

void EndProcess(int status) {
  CurrentHost().EndProcess(status);
  // A host whose end came back must still not let the run go on.
  __builtin_trap();
}

}  // namespace host
