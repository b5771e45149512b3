#pragma once
// The platform seam: every request the program makes of the operating system goes through Host,
// so that tests and fuzzers can put an in-memory or fault-injecting host in its place.

#include <cstddef>
#include <cstdint>

#include "host/io_code.h"

namespace host {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// A disk file takes its bytes in blocks and is checked for short writes; a device gets each line
// as it ends and its count is not compared.
enum class FileKind : std::uint8_t { kDisk, kDevice };

struct Transfer {
  IoCode code;
  std::size_t count;  // bytes moved, also when code is not kIoOk
};

class Host {
 public:
  // Names are DOS-style bytes, not NUL-terminated. On failure the handle is left untouched.
  virtual IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) = 0;
  // Opens the named file for writing from length 0. For a disk file the bytes go to a new file
  // that takes the name only through Close(handle, true); until then an existing file of that
  // name is untouched.
  virtual IoCode CreateTruncated(const char* name, std::size_t length, Handle& handle,
                                 FileKind& kind) = 0;
  virtual Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) = 0;
  virtual Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) = 0;
  // keep: whether a file from CreateTruncated takes its name (true) or is removed. Returns the
  // failure of closing or of putting the file in place; the standard handles are never closed.
  virtual IoCode Close(Handle handle, bool keep) = 0;

  virtual Handle StandardOutput() = 0;
  virtual FileKind KindOf(Handle handle) = 0;

  // Removes every file from CreateTruncated that has not taken its name. Async-signal-safe.
  virtual void RemoveUnfinished() = 0;
  // From now on SIGINT, SIGTERM and SIGHUP call on_interrupt (which must not return), and a write
  // to a closed pipe fails instead of killing the process.
  virtual void CatchInterrupts(void (*on_interrupt)()) = 0;
  // Gives the interrupts back at the end of the run: from now on they no longer reach the
  // program, and one that comes before the process has ended dies with it.
  virtual void ReleaseInterrupts() = 0;
  // Async-signal-safe.
  [[noreturn]] virtual void EndProcess(int status) = 0;

 protected:
  ~Host() = default;
};

// The host in use: the POSIX host unless a test put another in its place.
Host& CurrentHost();
void UseHost(Host& host);

// Ends the process through the host in use. Async-signal-safe.
[[noreturn]] void EndProcess(int status);

}  // namespace host
