#pragma once
// The conversion run: the settings and their defaults, the order of the run, the fatal errors,
// the run-time error stop, the reason told on standard error and the end of the process.

#include <cstdint>

#include "host/host.h"
#include "run/switches.h"

namespace run {

enum class FatalError : std::uint8_t {
  kSourceNotFound = 1,    // opening VXDOORS.DAT
  kSourceNotClosed = 2,   // closing VXDOORS.DAT
  kTargetNotWritten = 3,  // creating a drop file, closing it after its writes, or its placing
  kSourceNotRead = 4,     // a read of VXDOORS.DAT
};

// What went wrong, as the line on standard error tells it.
enum class Failure : std::uint8_t {
  kOpenSource,
  kCloseSource,
  kReadSource,
  kLevelNotANumber,
  kEndsBeforeLevel,    // no code: nothing failed but the file's content
  kMinutesNotANumber,  // no code, as kEndsBeforeLevel
  kCreateTarget,
  kWriteTarget,  // a write or the close after creating it
};

struct Reason {
  Failure failure;
  host::IoCode code = host::kIoOk;
  // What the host knew of a refused open or creation beyond the code.
  host::Refusal refusal = host::Refusal::kNone;
};

// The whole run; ends the process through the host and never returns.
[[noreturn]] void RunConversion(const CommandText& command);

// Prints the error's message and the halting line, then ends the process with the error's number;
// the reason is told on standard error at the very end.
[[noreturn]] void FailRun(FatalError error, const Reason& reason);

// For the interrupt handler: no message, the unfinished drop file removed, status 255.
[[noreturn]] void EndOnInterrupt();

}  // namespace run
