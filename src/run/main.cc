#include "host/host.h"
#include "run/report.h"

namespace {

void Interrupted() { run::EndOnInterrupt(); }

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened, so that none can take a standard handle's place.
  if (!host::CurrentHost().HoldStandardHandles()) host::EndProcess(host::kGeneralFailure);
  // Then at once, so that an interrupt at any moment ends the run the same way.
  host::CurrentHost().CatchInterrupts(Interrupted);
  run::RunConversion(run::CommandText(argc - 1, argv + 1));
}
