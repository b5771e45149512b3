#include "text/io_result.h"

#include "host/host.h"

namespace text {

namespace {

IoCode pending = host::kIoOk;
RunTimeErrorStop run_time_error_stop = nullptr;

}  // namespace

IoCode TakeIoResult() {
  IoCode code = pending;
  pending = host::kIoOk;
  return code;
}

bool IoResultPending() { return pending != host::kIoOk; }

IoCode PendingIoResult() { return pending; }

void SetIoResult(IoCode code) { pending = code; }

void SetRunTimeErrorStop(RunTimeErrorStop stop) { run_time_error_stop = stop; }

void StopOnIoError(ErrorSite site) {
  if (pending == host::kIoOk) return;
  if (run_time_error_stop != nullptr) run_time_error_stop(pending, site);
  // Without a stop of the run's own the process still must not go on past a failed write.
  host::EndProcess(pending);
}

}  // namespace text
