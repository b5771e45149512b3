// The entry of VXDORCNV.COM, called by the start-up code: the command text is the command tail
// exactly as the board passed it, or CMDLINE where the tail may have been cut.

#include "host/dos_host.h"
#include "run/conversion.h"

extern "C" [[noreturn]] void DosMain() {
  run::StartUp();
  host::CommandTail tail = host::ReadCommandTail();
  run::RunConversion(run::CommandText(tail.bytes, tail.count, tail.may_be_cut));
}
