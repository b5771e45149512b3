#pragma once
// The program-wide pending I/O result: the code of the latest failed file operation, which blocks
// every read and write on every TextFile until someone takes it.

#include <cstdint>

#include "host/io_code.h"

namespace text {

using host::IoCode;

// Returns the pending code (0 when none) and clears it.
IoCode TakeIoResult();
bool IoResultPending();
IoCode PendingIoResult();
// A newer failure replaces a pending one.
void SetIoResult(IoCode code);

// Where in the program a console write was checked: two 16-bit groups, shown as SSSS:OOOO.
struct ErrorSite {
  std::uint16_t segment;
  std::uint16_t offset;
};

// Called with the pending code when StopOnIoError finds one; must end the process.
using RunTimeErrorStop = void (*)(IoCode code, ErrorSite site);
void SetRunTimeErrorStop(RunTimeErrorStop stop);

// Returns only when no code is pending; otherwise stops the run through the run-time error stop.
void StopOnIoError(ErrorSite site);

}  // namespace text
