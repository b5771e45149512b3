#pragma once
// The host of the real program: POSIX system calls, DOS-style names resolved on the Linux file
// system, and the replacement of written files by rename.

#include <cstddef>

#include "host/host.h"

namespace host {

// Resolves path in place, component by component: a component that exists keeps its spelling;
// one that does not is replaced by the entry of its directory that equals it ignoring ASCII
// letter case (the first such entry in byte order); one that matches nothing stays as it is.
void ResolveLetterCase(char* path, std::size_t length);

Host& PosixHost();

// The system clock in the local zone (host/posix_clock.cc).
LocalTime ReadPosixClock();

}  // namespace host
