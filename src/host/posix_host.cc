#include "host/posix_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "host/dos_name.h"
#include "host/posix_name.h"
#include "host/posix_replacement.h"

namespace host {

IoCode CodeFromErrno(int error, IoDirection direction) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    case EIO:
      return direction == IoDirection::kRead ? kReadFault : kWriteFault;
    case EPIPE:
      return kWriteFault;
    case EBADF:
      return kFileNotOpen;
    default:
      return kGeneralFailure;
  }
}

Transfer WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
  std::size_t taken = 0;
  while (taken < count) {
    ssize_t put = write(fd, bytes + taken, count - taken);
    if (put < 0) {
      if (errno == EINTR) continue;
      return {CodeFromErrno(errno, IoDirection::kWrite), taken};
    }
    if (put == 0) break;
    taken += static_cast<std::size_t>(put);
  }
  return {kIoOk, taken};
}

IoCode CloseDescriptor(int fd) {
  // Linux releases the descriptor even when close reports EINTR; retrying could close another.
  if (close(fd) == 0 || errno == EINTR) return kIoOk;
  return CodeFromErrno(errno, IoDirection::kWrite);
}

namespace {

int RetryOpen(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The interrupts end the run with 255.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// Their default action would leave a core file in the board's directory: they end the process
// by themselves, with none.
constexpr int kNoCoreEndings[] = {SIGQUIT, SIGXCPU};
// A closed pipe and an exceeded file-size limit are failed writes, not deaths: held back for
// good, they make the write fail and never arrive.
constexpr int kFailedWrites[] = {SIGPIPE, SIGXFSZ};
// The other signals whose default action ends the process, that can be caught and that no fault
// of the program raises: an unnamed new file goes with the process, but a named temporary must
// be removed first. The real-time signals join them at run time.
constexpr int kNamedEndings[] = {SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                                 SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};

// What the handlers need, in one place.
struct Signals {
  void (*on_interrupt)();
  sigset_t caught;  // every signal with a handler of ours
};
Signals signals = {};

void Interrupted(int) { signals.on_interrupt(); }

// The parent is to see the real cause: the signal itself, after the unfinished files are gone
// and with no core file left beside the drop file.
void EndBySignal(int signal) {
  RemoveUnfinishedReplacements();
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

// A list of signals, by number.
struct SignalList {
  const int* first;
  std::size_t count;
  bool real_time;  // the real-time signals too
};

template <std::size_t N>
constexpr SignalList ListOf(const int (&list)[N], bool real_time = false) {
  return {list, N, real_time};
}

template <typename Each>
void ForEach(const SignalList& list, Each each) {
  for (std::size_t i = 0; i < list.count; ++i) each(list.first[i]);
  if (list.real_time) {
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
  }
}

// Gives each signal of interrupts the handler Interrupted and each of endings EndBySignal, except
// one ignored at start (nohup, a board's own script), which stays ignored. The handlers go in with
// all of them held back, and such a signal gets its SIG_IGN back before any is let through;
// setting SIG_IGN also discards one that came in between. That is one call per signal where
// asking first would take two. With hold_failed_writes, SIGPIPE and SIGXFSZ stay held back.
void Catch(const SignalList& interrupts, const SignalList& endings, bool hold_failed_writes) {
  sigset_t wanted;
  sigemptyset(&wanted);
  auto add = [&](int signal) { sigaddset(&wanted, signal); };
  ForEach(interrupts, add);
  ForEach(endings, add);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &wanted, &before);
  sigorset(&signals.caught, &signals.caught, &wanted);
  struct sigaction action = {};
  // A handler runs with every other caught signal held back, so that none cuts it short.
  action.sa_mask = signals.caught;
  auto take = [&](int signal) {
    struct sigaction old;
    if (sigaction(signal, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
      sigaction(signal, &old, nullptr);
      sigdelset(&signals.caught, signal);
    }
  };
  action.sa_handler = Interrupted;
  ForEach(interrupts, take);
  action.sa_handler = EndBySignal;
  ForEach(endings, take);
  if (hold_failed_writes) {
    for (int signal : kFailedWrites) sigaddset(&before, signal);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

struct Reading {
  bool open;
  Handle handle;
};

class Posix final : public Host {
 public:
  // The handles first: a signal that comes before its handler is in place ends the process as
  // it would have, and there is nothing of ours to remove yet.
  bool StartUp(void (*on_interrupt)()) override {
    if (!HoldStandardHandles()) return false;
    CatchInterrupts(on_interrupt);
    return true;
  }

  bool HoldStandardHandles() {
    // One poll tells which standard descriptors are closed; each then gets /dev/null, so that no
    // file opened later takes its number and its place. Standard output is held read-only: the
    // console is then a device that is not open, and its first write fails.
    struct pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    int polled;
    do {
      polled = poll(standard, 3, 0);
    } while (polled < 0 && errno == EINTR);
    constexpr int kFlags[3] = {O_RDONLY, O_RDONLY, O_WRONLY};
    for (int fd = 0; fd < 3; ++fd) {
      bool closed = polled < 0 ? fcntl(fd, F_GETFD) < 0 && errno == EBADF
                               : (standard[fd].revents & POLLNVAL) != 0;
      if (!closed) continue;
      int held = RetryOpen("/dev/null", kFlags[fd] | O_NOCTTY);
      if (held < 0) return false;
      // The lower ones are open, so only a descriptor that was open after all gives another
      // number; it is not needed then.
      if (held != fd) close(held);
    }
    return true;
  }

  IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) override {
    refusal_ = Refusal::kNone;
    char path[kMaxHostPath];
    std::size_t path_length = 0;
    IoCode code = TranslateName(name, length, path, path_length, refusal_);
    if (code != kIoOk) return code;
    struct stat status;
    int error = 0;
    if (!Resolve(path, path_length, status, error, LastPart::kFollow)) {
      return CodeFromErrno(error, IoDirection::kRead);
    }
    Reading* slot = FreeReading();
    if (slot == nullptr) return kTooManyOpenFiles;
    // Only a regular file is read: a device or FIFO could hand out bytes forever or never. It is
    // refused before it is opened, and the open cannot wait for a FIFO's writer should one have
    // taken the name in between; the descriptor's own status settles it.
    if (!S_ISREG(status.st_mode)) return Refuse(Refusal::kNotRegularFile);
    int fd = RetryOpen(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return CodeFromErrno(errno, IoDirection::kRead);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      return Refuse(Refusal::kNotRegularFile);
    }
    *slot = {true, fd};
    handle = fd;
    return kIoOk;
  }

  IoCode CreateReplacement(const char* name, std::size_t length, Handle& handle,
                           FileKind& kind) override {
    refusal_ = Refusal::kNone;
    IoCode code = CreateReplacementFile(name, length, handle, refusal_);
    if (code == kIoOk) kind = FileKind::kDisk;
    return code;
  }

  Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) override {
    for (;;) {
      ssize_t got = read(handle, buffer, capacity);
      if (got >= 0) return {kIoOk, static_cast<std::size_t>(got)};
      if (errno != EINTR) return {CodeFromErrno(errno, IoDirection::kRead), 0};
    }
  }

  Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) override {
    if (IsReplacement(handle)) return WriteReplacement(handle, bytes, count);
    return WriteAll(handle, bytes, count);
  }

  IoCode Close(Handle handle, bool keep) override {
    if (Reading* reading = ReadingOf(handle)) {
      reading->open = false;
      return CloseDescriptor(handle);
    }
    if (IsReplacement(handle)) return CloseReplacement(handle, keep);
    // Not ours: a standard handle, which is never closed.
    return kIoOk;
  }

  IoCode PlaceHeldFiles(std::size_t& placed) override {
    return PlaceReplacements(placed, refusal_);
  }

  Handle StandardOutput() override { return STDOUT_FILENO; }

  FileKind KindOf(Handle handle) override {
    struct stat status;
    if (fstat(handle, &status) == 0 && S_ISREG(status.st_mode)) return FileKind::kDisk;
    return FileKind::kDevice;
  }

  Refusal LastRefusal() override { return refusal_; }

  bool HostName(const char* name, std::size_t length, char* out, std::size_t capacity,
                std::size_t& out_length) override {
    char path[kMaxHostPath];
    std::size_t path_length = 0;
    Refusal ignored = Refusal::kNone;
    if (TranslateName(name, length, path, path_length, ignored) != kIoOk) return false;
    ResolveLetterCase(path, path_length);
    if (path_length > capacity) return false;
    if (path_length == length && memcmp(path, name, length) == 0) return false;
    memcpy(out, path, path_length);
    out_length = path_length;
    return true;
  }

  std::size_t CurrentDirectory(char* out, std::size_t capacity) override {
    // getcwd wants room for the NUL too; a directory that does not fit is not told.
    if (capacity == 0 || getcwd(out, capacity) == nullptr) return 0;
    return strlen(out);
  }

  void WriteErrorLine(const char* text, std::size_t length) override {
    // One write, so that the line cannot be torn apart by other writers of the same stream.
    struct iovec parts[2] = {{const_cast<char*>(text), length}, {const_cast<char*>("\n"), 1}};
    while (writev(STDERR_FILENO, parts, 2) < 0 && errno == EINTR) {
    }
  }

  void RemoveUnfinished() override { RemoveUnfinishedReplacements(); }

  void CatchInterrupts(void (*on_interrupt)()) {
    signals.on_interrupt = on_interrupt;
    Catch(ListOf(kInterrupts), ListOf(kNoCoreEndings), true);
  }

  // Restoring the old dispositions would change nothing the process could still notice, and a
  // default action in the last instructions would report a signal instead of the run's status.
  void BlockInterrupts() override { sigprocmask(SIG_BLOCK, &signals.caught, nullptr); }

  [[noreturn]] void EndProcess(int status) override { _exit(status); }

  LocalTime ReadClock() override { return ReadPosixClock(); }

 private:
  IoCode Refuse(Refusal refusal) {
    refusal_ = refusal;
    return kAccessDenied;
  }

  Reading* FreeReading() {
    for (Reading& slot : reading_) {
      if (!slot.open) return &slot;
    }
    return nullptr;
  }
  Reading* ReadingOf(Handle handle) {
    for (Reading& slot : reading_) {
      if (slot.open && slot.handle == handle) return &slot;
    }
    return nullptr;
  }

  // The handles this host opened for reading: nothing is told to be ours by its number.
  static inline Reading reading_[4] = {};
  Refusal refusal_ = Refusal::kNone;
};

constinit Posix the_posix_host;

}  // namespace

void CatchSignalsForNamedTemporaries() {
  Catch({nullptr, 0, false}, ListOf(kNamedEndings, true), false);
}

Host& PosixHost() { return the_posix_host; }
Host& DefaultHost() { return the_posix_host; }

}  // namespace host
