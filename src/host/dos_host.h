#pragma once
// The host of VXDORCNV.COM: int 21h file handles, the critical-error and Ctrl-Break handlers, and
// the replacement of the drop file by rename under names of its own.

#include <cstddef>

#include "host/host.h"

namespace host {

// The command text: the command tail of the program segment prefix as DOS left it, or CMDLINE
// where the tail may have been cut.
struct CommandTail {
  const char* bytes;
  std::size_t count;
  bool may_be_cut;  // a full tail and no CMDLINE that begins with its words: not to be used
};
CommandTail ReadCommandTail();

}  // namespace host
