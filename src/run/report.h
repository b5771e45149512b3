#pragma once
// How a run is told and ended: the console lines checked as they go, the fatal errors' lines, the
// run-time error report of a failed console write, the reason told on standard error, the end.

#include "run/conversion.h"
#include "text/io_result.h"
#include "text/short_string.h"

namespace run {

// Forgets what an earlier run told and makes a failed console write end the run; once per run,
// after the console is opened.
void StartReport();

// The line on the console; a failed write ends the run with the run-time error report at site.
void PrintLine(const text::ShortString& line, text::ErrorSite site);
// The same for a NUL-terminated line, such as the program's own texts.
void PrintLine(const char* line, text::ErrorSite site);

// Prints the error's message and the halting line, then ends the process with the error's number;
// the reason is told on standard error at the very end.
[[noreturn]] void FailRun(FatalError error, const Reason& reason);

// For the interrupt handler: no message, the unfinished drop file removed, status 255.
[[noreturn]] void EndOnInterrupt();

// The end of a run that did not fail (a failed console write still ends it with the report).
[[noreturn]] void EndRun(int status);

}  // namespace run
