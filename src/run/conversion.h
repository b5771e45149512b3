#pragma once
// The conversion run: the settings and their defaults, the order of the run, and the fatal
// errors and failures it ends with (run/report.h tells them).

#include <cstdint>

#include "host/host.h"
#include "run/switches.h"
#include "text/short_string.h"

namespace run {

enum class FatalError : std::uint8_t {
  kSourceNotFound = 1,       // opening VXDOORS.DAT
  kSourceNotClosed = 2,      // closing VXDOORS.DAT
  kTargetNotWritten = 3,     // creating a drop file, closing it after its writes, or its placing
  kSourceNotRead = 4,        // a read of VXDOORS.DAT
  kCommandLineUnusable = 5,  // a cut command tail, a bad /N or /F
};

// What went wrong, as the line on standard error tells it.
enum class Failure : std::uint8_t {
  kBadNode,    // the name is the word /N was given, empty for none
  kBadFormat,  // the name is the first word of /F that names no format, empty for none
  kOpenSource,
  kCloseSource,
  kReadSource,
  kLevelNotANumber,
  kEndsBeforeLevel,    // no code: nothing failed but the file's content
  kMinutesNotANumber,  // no code, as kEndsBeforeLevel
  kCreateTarget,
  kWriteTarget,     // a write or the close after creating it
  kCommandLineCut,  // the host cannot tell that the command text is whole
};

struct Reason {
  Failure failure;
  // The file the failed request named; none for a failure that names no file.
  const text::ShortString* name = nullptr;
  host::IoCode code = host::kIoOk;
  // What the host knew of a refused open or creation beyond the code.
  host::Refusal refusal = host::Refusal::kNone;
};

// First of all in every entry point: the host takes the standard handles and the interrupts, an
// interrupt then ending the run with status 255, no message and no unfinished file left. When
// the handles cannot be held the process ends at once with kGeneralFailure, printing nothing.
void StartUp();

// The whole run; ends the process through the host and never returns.
[[noreturn]] void RunConversion(const CommandText& command);

}  // namespace run
