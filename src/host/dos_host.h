#pragma once
// The host of VXDORCNV.COM: int 21h file handles, the critical-error and Ctrl-Break handlers, and
// the replacement of the drop file by rename under unique names.

#include <cstddef>

#include "host/host.h"

namespace host {

// The command tail of the program segment prefix as DOS left it: at most 126 bytes.
struct CommandTail {
  const char* bytes;
  std::size_t count;
};
CommandTail ReadCommandTail();

}  // namespace host
