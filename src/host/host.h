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

// Why a request was refused, where the host knows more than the code tells.
enum class Refusal : std::uint8_t {
  kNone,
  kNoDriveVariable,   // a DOS drive letter with no directory set for it
  kNotRegularFile,    // a directory, device, FIFO or socket where a regular file must be
  kReadOnly,          // an existing file that nobody may write
  kTooManySpellings,  // more names that differ only in letter case than can be served
};

// How many files from CreateReplacement may be held unfinished at once.
inline constexpr std::size_t kMaxHeldFiles = 3;

struct Transfer {
  IoCode code;
  std::size_t count;  // bytes moved, also when code is not kIoOk
};

// The local date and time of the host's clock.
struct LocalTime {
  std::uint16_t year;   // e.g. 2026
  std::uint8_t month;   // 1-12
  std::uint8_t day;     // 1-31
  std::uint8_t hour;    // 0-23
  std::uint8_t minute;  // 0-59
  std::uint8_t second;  // 0-59
};

class Host {
 public:
  // The first call of the process; on_interrupt must not return. False when a closed standard
  // handle cannot be held; nothing may be printed then.
  // - A closed standard handle is held, so that no file opened later takes its number and the
  //   console's lines with it: Linux 0 to 2 on /dev/null, DOS 0 to 4 (AUX and PRN too) on NUL. A
  //   closed standard output stays a console that is not open: its writes fail with kFileNotOpen.
  // - Linux, after the handles: SIGINT, SIGTERM and SIGHUP call on_interrupt; SIGQUIT and
  //   SIGXCPU end the process by the same signal, with no core file; a write to a closed pipe or
  //   past the file-size limit fails instead of killing the process. A signal ignored at start
  //   stays ignored. Only where a new file must have a name on disk before it is placed do the
  //   other signals that would end the process get handlers, which remove it first.
  // - DOS, before the handles, so that a failing device is answered from the first call on:
  //   Ctrl-Break and Ctrl-C (int 23h) call on_interrupt, and the critical-error handler (int 24h)
  //   answers "fail" for every failing device, the request then failing with 150 plus the
  //   device-error number. EndProcess gives both vectors back.
  virtual bool StartUp(void (*on_interrupt)()) = 0;
  // Names are DOS-style bytes, not NUL-terminated. On failure the handle is left untouched. DOS
  // reads one file at a time: a second is refused with kTooManyOpenFiles until the first is
  // closed.
  virtual IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) = 0;
  // Opens a file for writing that starts empty. For a disk file the bytes go to a new file that
  // takes the name only through Close(handle, true) and PlaceHeldFiles; until then an existing
  // file of that name is untouched, and it is never cut short. DOS: a drive with no free cluster
  // is refused with kDiskWriteError before anything is created (DOSBox lets creates and writes
  // succeed there); the new file gets a name of the host's own, created where no file is, and
  // the old file's hidden, system and archive attributes.
  virtual IoCode CreateReplacement(const char* name, std::size_t length, Handle& handle,
                                   FileKind& kind) = 0;
  virtual Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) = 0;
  virtual Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) = 0;
  // keep: whether a file from CreateReplacement is held, closed and unfinished, for
  // PlaceHeldFiles (true) or removed. Returns the failure of closing, kFileNotOpen for a file that
  // RemoveUnfinished removed. What the host opened decides, never a handle's number: one it did
  // not open (a standard one) is never closed. DOS reads a file to be held back first, as a write
  // may have been lost without a word: shorter than written fails with kDiskWriteError, other
  // bytes with kWriteFault, and the file is removed.
  virtual IoCode Close(Handle handle, bool keep) = 0;
  // Puts every held file in place in the order they were held, interrupts held back from the
  // first to the last. On a failure placed tells how many took their names before it; the others
  // are removed, and LastRefusal tells what the host knows of it. Nothing is held afterwards.
  virtual IoCode PlaceHeldFiles(std::size_t& placed) = 0;

  virtual Handle StandardOutput() = 0;
  virtual FileKind KindOf(Handle handle) = 0;

  // What the host knows of the latest refused OpenExisting or CreateReplacement beyond its code;
  // kNone when the code says it all.
  virtual Refusal LastRefusal() = 0;
  // The name the host uses for a DOS-style name, into out (not NUL-terminated); false when it is
  // the name itself or cannot be told.
  virtual bool HostName(const char* name, std::size_t length, char* out, std::size_t capacity,
                        std::size_t& out_length) = 0;
  // The current directory as the host names it (DOS: drive, colon and path from the root), into
  // out (not NUL-terminated); returns its length, 0 when it cannot be told or does not fit.
  virtual std::size_t CurrentDirectory(char* out, std::size_t capacity) = 0;
  // Writes text as one line to standard error, with the host's own line end. Nothing is
  // reported: there is nowhere left to report to.
  virtual void WriteErrorLine(const char* text, std::size_t length) = 0;

  // Removes every file from CreateReplacement that has not taken its name, open or held.
  // Async-signal-safe.
  virtual void RemoveUnfinished() = 0;
  // At the end of the run: from now on an interrupt that comes before the process has ended
  // dies with it.
  virtual void BlockInterrupts() = 0;
  // Async-signal-safe.
  [[noreturn]] virtual void EndProcess(int status) = 0;

  // The local date and time; never fails (Linux: the system clock and the local zone, UTC when
  // the zone cannot be read; DOS: the date, the time, then the date again, the time read again
  // if the date changed).
  virtual LocalTime ReadClock() = 0;

 protected:
  ~Host() = default;
};

// The host this build was made for; its own file defines it.
Host& DefaultHost();

// The host in use: the default host unless a test put another in its place. VXDORCNV.COM has
// no UseHost: its host is always the DOS host.
Host& CurrentHost();
void UseHost(Host& host);

// Ends the process through the host in use. Async-signal-safe.
[[noreturn]] void EndProcess(int status);

}  // namespace host
