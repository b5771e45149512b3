#pragma once
// The host of the real program: POSIX system calls, DOS-style names resolved on the Linux file
// system (posix_name.cc), and the replacement of written files (posix_replacement.cc).

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace host {

// Resolves path in place, component by component: a component that exists keeps its spelling;
// one that does not is replaced by the entry of its directory that equals it ignoring ASCII
// letter case (the first such entry in byte order); one that matches nothing stays as it is.
void ResolveLetterCase(char* path, std::size_t length);

Host& PosixHost();

// The system clock in the local zone (host/posix_clock.cc).
LocalTime ReadPosixClock();

// Shared by the host's files.
enum class IoDirection { kRead, kWrite };
// The one place where the system's error numbers become the program's codes.
IoCode CodeFromErrno(int error, IoDirection direction);
// Writes all of bytes, carrying on after a partial write; short only when the system takes no
// more.
Transfer WriteAll(int fd, const std::uint8_t* bytes, std::size_t count);
// Closes fd, which is released even when the close fails.
IoCode CloseDescriptor(int fd);

}  // namespace host
