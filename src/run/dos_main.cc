// The entry of VXDORCNV.COM, called by the start-up code: the command text is the command tail
// exactly as the board passed it.

#include "host/dos_host.h"
#include "run/report.h"

namespace {

void Interrupted() { run::EndOnInterrupt(); }

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  // First of all, so that Ctrl-Break and a failing device are ours from the first call on.
  host::CurrentHost().CatchInterrupts(Interrupted);
  if (!host::CurrentHost().HoldStandardHandles()) host::EndProcess(host::kGeneralFailure);
  host::CommandTail tail = host::ReadCommandTail();
  run::RunConversion(run::CommandText(tail.bytes, tail.count));
}
