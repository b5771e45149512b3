#include "host/host.h"
#include "run/conversion.h"

namespace {

void Interrupted() { run::EndOnInterrupt(); }

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that an interrupt at any moment ends the run the same way.
  host::CurrentHost().CatchInterrupts(Interrupted);
  run::RunConversion(run::CommandText(argc - 1, argv + 1));
}
