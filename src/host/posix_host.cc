#include "host/posix_host.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "host/dos_name.h"

namespace host {

namespace {

constexpr std::size_t kMaxPath = PATH_MAX;

enum class Direction { kRead, kWrite };

// The one place where the system's error numbers become the program's codes.
IoCode CodeFromErrno(int error, Direction direction) {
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
      return direction == Direction::kRead ? kReadFault : kWriteFault;
    case EPIPE:
      return kWriteFault;
    case EBADF:
      return kFileNotOpen;
    default:
      return kGeneralFailure;
  }
}

bool EqualIgnoringCase(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Looks in directory for the entry that equals component ignoring case; writes it over component.
bool FindLetterCase(const char* directory, char* component, std::size_t length) {
  // getdents64 rather than opendir: opendir allocates, and nothing here may.
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  char best[NAME_MAX + 1];
  bool found = false;
  alignas(8) char entries[4096];
  for (;;) {
    ssize_t got = getdents64(fd, entries, sizeof entries);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (strlen(name) != length || !EqualIgnoringCase(name, component, length)) continue;
      if (!found || memcmp(name, best, length) < 0) {
        memcpy(best, name, length);
        found = true;
      }
    }
  }
  close(fd);
  if (found) memcpy(component, best, length);
  return found;
}

const char* DriveFromEnvironment(char letter) {
  char variable[] = "VXDORCNV_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  return getenv(variable);
}

// Resolves path in place (see ResolveLetterCase) and tells whether all of it exists: true with its
// status, or false with the errno of the first part that is not there. The stat of each part
// doubles as the look-up of the whole, so that callers need not ask again. With follow_last
// false, a link as the last part is looked at itself, not followed. A missing directory on the
// way comes back as ENOTDIR: DOS tells "path not found" from "file not found".
bool Resolve(char* path, std::size_t length, struct stat& status, int& error, bool follow_last) {
  bool examined = false;
  auto look = [&](const char* at, bool last) {
    bool exists = (last && !follow_last ? lstat(at, &status) : stat(at, &status)) == 0;
    error = errno;
    return exists;
  };
  for (std::size_t start = 0; start < length;) {
    while (start < length && path[start] == '/') ++start;
    std::size_t end = start;
    while (end < length && path[end] != '/') ++end;
    std::size_t component = end - start;
    if (component == 0) break;
    examined = true;
    std::size_t rest = end;
    while (rest < length && path[rest] == '/') ++rest;
    bool last = rest == length;
    char saved = path[end];
    path[end] = '\0';
    bool exists = look(path, last);
    path[end] = saved;
    if (!exists) {
      bool dots = (component == 1 && path[start] == '.') ||
                  (component == 2 && path[start] == '.' && path[start + 1] == '.');
      // Only a missing entry is worth a look at its siblings; any other failure belongs to
      // the request that follows.
      bool found = false;
      if (!dots && error == ENOENT && component <= NAME_MAX) {
        char directory[kMaxPath];
        if (start == 0) {
          memcpy(directory, ".", 2);
        } else {
          memcpy(directory, path, start);
          directory[start] = '\0';
        }
        found = FindLetterCase(directory, path + start, component);
      }
      if (!found) {
        if (!last && error == ENOENT) error = ENOTDIR;
        return false;
      }
      // The last part needs its own status; a later part's stat tells about this one.
      if (last) {
        path[end] = '\0';
        exists = look(path, true);
        path[end] = saved;
        if (!exists) return false;
        return true;
      }
    }
    start = end;
  }
  if (!examined) {
    if (length == 0) {
      error = ENOENT;
      return false;
    }
    return look(path, false);
  }
  return true;
}

bool HasUnsetDrive(const char* name, std::size_t length) {
  if (length < 2 || name[1] != ':') return false;
  char letter = name[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  const char* root = DriveFromEnvironment(letter);
  return root == nullptr || root[0] == '\0';
}

// The host path of a DOS-style name, resolved, NUL-terminated; see Resolve for exists, status and
// error.
IoCode HostPath(const char* name, std::size_t length, char* path, bool follow_last, bool& exists,
                struct stat& status, int& error, Refusal& refusal) {
  std::size_t path_length = 0;
  IoCode code = TranslateDosName(name, length, DriveFromEnvironment, path, kMaxPath, path_length);
  if (code != kIoOk) {
    if (HasUnsetDrive(name, length)) refusal = Refusal::kNoDriveVariable;
    return code;
  }
  exists = Resolve(path, path_length, status, error, follow_last);
  return kIoOk;
}

int RetryOpen(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The signals that end the run: the interrupts end it with 255, the others by themselves.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// Those whose default action ends the process, that can be caught, and that no fault of the
// program raises; the real-time signals join them at run time.
constexpr int kOtherEndings[] = {SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGPWR,  SIGIO,   SIGSTKFLT};
// A closed pipe and an exceeded file-size limit are failed writes, not deaths.
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

// One file being written under a name of its own until it takes its name.
enum FileState : sig_atomic_t {
  kUnused,
  kUnfinished,  // ours, on disk under its temporary name
  kRemoved,     // was unfinished; its temporary name was removed, its descriptor is still open
};

struct NewFile {
  // Read by the signal handlers; changed only with the caught signals blocked.
  volatile sig_atomic_t state;
  int fd;
  bool replacing;  // an old file of the name stands there, whose mode and owner it takes
  struct stat old;
  char temporary[kMaxPath];
  char name[kMaxPath];
};

// Every spelling of a drop file is served, so that a door looking for another letter case finds
// the same new bytes; files[0] is the target itself, renamed last.
constexpr std::size_t kMaxSpellings = 8;

// A free slot is all zero.
struct Replacement {
  bool open;
  bool held;      // closed, its new files waiting for PlaceHeldFiles
  Handle handle;  // the target's descriptor, while open
  std::size_t count;
  NewFile files[kMaxSpellings];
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
    char path[kMaxPath];
    bool exists = false;
    struct stat status;
    int error = 0;
    refusal_ = Refusal::kNone;
    IoCode code = HostPath(name, length, path, true, exists, status, error, refusal_);
    if (code != kIoOk) return code;
    if (!exists) return CodeFromErrno(error, Direction::kRead);
    Reading* slot = FreeReading();
    if (slot == nullptr) return kTooManyOpenFiles;
    // Only a regular file is read: a device or FIFO could hand out bytes forever or never. It is
    // refused before it is opened, and the open cannot wait for a FIFO's writer should one have
    // taken the name in between; the descriptor's own status settles it.
    if (!S_ISREG(status.st_mode)) return Refuse(Refusal::kNotRegularFile);
    int fd = RetryOpen(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return CodeFromErrno(errno, Direction::kRead);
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
    Replacement* slot = FreeReplacement();
    if (slot == nullptr) return kTooManyOpenFiles;
    NewFile& target = slot->files[0];
    bool exists = false;
    int error = 0;
    IoCode code = HostPath(name, length, target.name, false, exists, target.old, error, refusal_);
    if (code != kIoOk) return code;
    if (!exists && error != ENOENT) return CodeFromErrno(error, Direction::kWrite);
    // A link in the target's place is replaced itself; what it points to is never written.
    target.replacing = exists && !S_ISLNK(target.old.st_mode);
    if (target.replacing) {
      code = MayReplace(target);
      if (code != kIoOk) return code;
    }
    slot->count = 1;
    code = FindOtherSpellings(*slot);
    if (code == kIoOk) code = CreateNewFiles(*slot);
    if (code != kIoOk) {
      slot->count = 0;
      return code;
    }
    slot->open = true;
    slot->handle = target.fd;
    handle = target.fd;
    kind = FileKind::kDisk;
    return kIoOk;
  }

  Transfer ReadBlock(Handle handle, std::uint8_t* buffer, std::size_t capacity) override {
    for (;;) {
      ssize_t got = read(handle, buffer, capacity);
      if (got >= 0) return {kIoOk, static_cast<std::size_t>(got)};
      if (errno != EINTR) return {CodeFromErrno(errno, Direction::kRead), 0};
    }
  }

  Transfer WriteBlock(Handle handle, const std::uint8_t* bytes, std::size_t count) override {
    Replacement* slot = ReplacementOf(handle);
    if (slot == nullptr) return WriteAll(handle, bytes, count);
    // Each spelling gets the same bytes through its own file; the least taken is what counts.
    Transfer result = {kIoOk, count};
    for (std::size_t i = 0; i < slot->count; ++i) {
      Transfer put = WriteAll(slot->files[i].fd, bytes, count);
      if (put.count < result.count) result.count = put.count;
      if (put.code != kIoOk) {
        result.code = put.code;
        break;
      }
    }
    return result;
  }

  IoCode Close(Handle handle, bool keep) override {
    if (Reading* reading = ReadingOf(handle)) {
      reading->open = false;
      return CloseDescriptor(handle);
    }
    Replacement* slot = ReplacementOf(handle);
    // Not ours: a standard handle, which is never closed.
    if (slot == nullptr) return kIoOk;
    IoCode code = kIoOk;
    for (std::size_t i = 0; i < slot->count; ++i) {
      IoCode closed = CloseDescriptor(slot->files[i].fd);
      if (code == kIoOk) code = closed;
    }
    bool removed = slot->files[0].state == kRemoved;
    slot->open = false;
    if (code == kIoOk && keep && !removed) {
      slot->held = true;
      held_[held_count_++] = slot;
      return kIoOk;
    }
    if (!removed) RemoveNewFiles(*slot);
    Free(*slot);
    return removed ? kFileNotOpen : code;
  }

  IoCode PlaceHeldFiles(std::size_t& placed) override {
    refusal_ = Refusal::kNone;
    placed = 0;
    IoCode code = kIoOk;
    // Held back from the first rename to the last, so that an interrupt never ends the run with
    // some drop files new and the others old.
    HeldBack held(caught_);
    for (std::size_t i = 0; i < held_count_; ++i) {
      Replacement& slot = *held_[i];
      if (code == kIoOk && slot.files[0].state != kRemoved) {
        code = RenameNewFiles(slot);
        if (code == kIoOk) ++placed;
      } else {
        if (code == kIoOk) code = kFileNotOpen;
        RemoveNewFiles(slot);
      }
      Free(slot);
    }
    held_count_ = 0;
    return code;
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
    char path[kMaxPath];
    std::size_t path_length = 0;
    if (TranslateDosName(name, length, DriveFromEnvironment, path, kMaxPath, path_length) !=
        kIoOk) {
      return false;
    }
    ResolveLetterCase(path, path_length);
    if (path_length > capacity) return false;
    if (path_length == length && memcmp(path, name, length) == 0) return false;
    memcpy(out, path, path_length);
    out_length = path_length;
    return true;
  }

  void WriteErrorLine(const char* text, std::size_t length) override {
    // One write, so that the line cannot be torn apart by other writers of the same stream.
    struct iovec parts[2] = {{const_cast<char*>(text), length}, {const_cast<char*>("\n"), 1}};
    while (writev(STDERR_FILENO, parts, 2) < 0 && errno == EINTR) {
    }
  }

  void RemoveUnfinished() override {
    for (Replacement& slot : replacements_) {
      for (std::size_t i = 0; i < kMaxSpellings; ++i) {
        NewFile& file = slot.files[i];
        if (file.state != kUnfinished) continue;
        unlink(file.temporary);
        // Its descriptor may still be closed later; that close must not put it in place.
        file.state = kRemoved;
      }
    }
  }

  void CatchInterrupts(void (*on_interrupt)()) {
    on_interrupt_ = on_interrupt;
    sigemptyset(&caught_);
    for (int signal : kInterrupts) sigaddset(&caught_, signal);
    for (int signal : kOtherEndings) sigaddset(&caught_, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&caught_, signal);
    // A signal ignored at start (nohup, a board's own script) stays ignored: the handlers go in
    // with every one of these held back, and such a signal gets its SIG_IGN back before any is
    // let through; setting SIG_IGN also discards one that came in between. That is one call per
    // signal where asking first would take two.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &caught_, &before);
    struct sigaction action = {};
    // A handler runs with every other caught signal held back, so that none cuts it short.
    action.sa_mask = caught_;
    auto take = [&](int signal, void (*handler)(int)) {
      action.sa_handler = handler;
      struct sigaction old;
      if (sigaction(signal, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
        sigaction(signal, &old, nullptr);
        sigdelset(&caught_, signal);
      }
    };
    for (int signal : kInterrupts) take(signal, Interrupted);
    for (int signal : kOtherEndings) take(signal, EndBySignal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal, EndBySignal);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : kIgnored) sigaction(signal, &ignore, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  // Restoring the old dispositions would change nothing the process could still notice, and a
  // default action in the last instructions would report a signal instead of the run's status.
  void BlockInterrupts() override { sigprocmask(SIG_BLOCK, &caught_, nullptr); }

  [[noreturn]] void EndProcess(int status) override { _exit(status); }

  LocalTime ReadClock() override { return ReadPosixClock(); }

 private:
  static void Interrupted(int) { on_interrupt_(); }

  // The parent is to see the real cause: the signal itself, after the unfinished files are gone
  // and with no core file left beside the drop file.
  static void EndBySignal(int signal) {
    PosixHost().RemoveUnfinished();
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

  // The caught signals are held back while a file becomes ours or stops being ours, so that a
  // handler never removes a file that is not ours nor misses one that is.
  class HeldBack {
   public:
    explicit HeldBack(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &before_); }
    ~HeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldBack(const HeldBack&) = delete;
    HeldBack& operator=(const HeldBack&) = delete;

   private:
    sigset_t before_;
  };

  IoCode Refuse(Refusal refusal) {
    refusal_ = refusal;
    return kAccessDenied;
  }

  // Whether the existing file file.name, whose status is file.old, may be replaced: a regular
  // file that someone may write and that we may write. Read-only refuses everyone, root too, as
  // the DOS attribute does.
  IoCode MayReplace(NewFile& file) {
    if (!S_ISREG(file.old.st_mode)) return Refuse(Refusal::kNotRegularFile);
    if ((file.old.st_mode & 0222) == 0) return Refuse(Refusal::kReadOnly);
    // The rename would replace a file we may not write; refuse it as its creation would be.
    if (faccessat(AT_FDCWD, file.name, W_OK, AT_EACCESS) != 0) {
      return CodeFromErrno(errno, Direction::kWrite);
    }
    return kIoOk;
  }

  // Adds every other regular file of the target's directory whose name equals the target's
  // ignoring case; refuses when one may not be replaced or there are too many. A directory that
  // cannot be read fails the creation: an old spelling could not be known to be served.
  IoCode FindOtherSpellings(Replacement& slot) {
    const NewFile& target = slot.files[0];
    std::size_t length = strlen(target.name);
    std::size_t directory_end = length;
    while (directory_end > 0 && target.name[directory_end - 1] != '/') --directory_end;
    const char* own = target.name + directory_end;
    std::size_t own_length = length - directory_end;
    if (own_length == 0 || own_length > NAME_MAX) return kIoOk;
    char directory[kMaxPath];
    if (directory_end == 0) {
      memcpy(directory, ".", 2);
    } else {
      memcpy(directory, target.name, directory_end);
      directory[directory_end] = '\0';
    }
    int fd = RetryOpen(directory, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return CodeFromErrno(errno, Direction::kWrite);
    IoCode code = kIoOk;
    alignas(8) char entries[4096];
    while (code == kIoOk) {
      ssize_t got = getdents64(fd, entries, sizeof entries);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) code = CodeFromErrno(errno, Direction::kRead);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got && code == kIoOk;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (strlen(name) != own_length || memcmp(name, own, own_length) == 0 ||
            !EqualIgnoringCase(name, own, own_length)) {
          continue;
        }
        code = AddSpelling(slot, directory_end, name, own_length);
      }
    }
    close(fd);
    return code;
  }

  IoCode AddSpelling(Replacement& slot, std::size_t directory_end, const char* name,
                     std::size_t length) {
    const NewFile& target = slot.files[0];
    if (slot.count == kMaxSpellings) return Refuse(Refusal::kTooManySpellings);
    NewFile& file = slot.files[slot.count];
    memcpy(file.name, target.name, directory_end);
    memcpy(file.name + directory_end, name, length);
    file.name[directory_end + length] = '\0';
    if (lstat(file.name, &file.old) != 0) {
      // Gone since it was listed: nothing stale is left under it.
      return errno == ENOENT ? kIoOk : CodeFromErrno(errno, Direction::kWrite);
    }
    // A link is not a spelling of ours; nor is the target itself under another name (a
    // case-insensitive directory, a hard link).
    if (S_ISLNK(file.old.st_mode)) return kIoOk;
    if (target.replacing && file.old.st_dev == target.old.st_dev &&
        file.old.st_ino == target.old.st_ino) {
      return kIoOk;
    }
    IoCode code = MayReplace(file);
    if (code != kIoOk) return code;
    file.replacing = true;
    ++slot.count;
    return kIoOk;
  }

  // Creates each spelling's new file beside it, exclusively, so that neither a link planted under
  // its name nor a second converter in the same directory can make us write elsewhere; then
  // gives it the old file's permission bits (never set-ID or sticky ones) and, where allowed, its
  // owner and group.
  IoCode CreateNewFiles(Replacement& slot) {
    IoCode code = kIoOk;
    unsigned attempt = 0;
    {
      HeldBack held(caught_);
      for (std::size_t i = 0; i < slot.count && code == kIoOk; ++i) {
        NewFile& file = slot.files[i];
        int fd = CreateTemporary(file, file.replacing ? 0600 : 0666, attempt);
        if (fd < 0) {
          code = CodeFromErrno(errno, Direction::kWrite);
          break;
        }
        file.fd = fd;
        file.state = kUnfinished;
      }
    }
    for (std::size_t i = 0; i < slot.count && code == kIoOk; ++i) {
      NewFile& file = slot.files[i];
      if (!file.replacing) continue;
      // An ordinary user cannot give a file away: then at least its group, else neither.
      if (fchown(file.fd, file.old.st_uid, file.old.st_gid) != 0) {
        fchown(file.fd, static_cast<uid_t>(-1), file.old.st_gid);
      }
      // After the owner: a change of owner may clear bits. The umask must not narrow them.
      if (fchmod(file.fd, file.old.st_mode & 0777) != 0)
        code = CodeFromErrno(errno, Direction::kWrite);
    }
    if (code != kIoOk) {
      for (std::size_t i = 0; i < slot.count; ++i) {
        if (slot.files[i].state == kUnfinished) close(slot.files[i].fd);
      }
      RemoveNewFiles(slot);
      for (std::size_t i = 0; i < slot.count; ++i) slot.files[i].state = kUnused;
    }
    return code;
  }

  int CreateTemporary(NewFile& file, mode_t mode, unsigned& attempt) {
    std::size_t length = strlen(file.name);
    std::size_t directory_end = length;
    while (directory_end > 0 && file.name[directory_end - 1] != '/') --directory_end;
    static constexpr char kStem[] = ".vxdorcnv-";
    // stem, up to 8 hex digits of the pid, "-", two of the attempt, ".tmp"
    if (directory_end + sizeof kStem + 8 + 1 + 2 + 4 >= kMaxPath) {
      errno = ENAMETOOLONG;
      return -1;
    }
    memcpy(file.temporary, file.name, directory_end);
    unsigned pid = static_cast<unsigned>(getpid());
    for (unsigned tries = 0; tries < 64 && attempt < 256; ++tries, ++attempt) {
      char* at = file.temporary + directory_end;
      memcpy(at, kStem, sizeof kStem - 1);
      at += sizeof kStem - 1;
      at = WriteHex(at, pid, 8);
      *at++ = '-';
      at = WriteHex(at, attempt, 2);
      memcpy(at, ".tmp", 5);
      int fd = RetryOpen(file.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
      if (fd >= 0) {
        ++attempt;
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
  }

  static char* WriteHex(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i)
      at[i] = "0123456789abcdef"[(value >> (4 * (digits - 1 - i))) & 0xF];
    return at + digits;
  }

  // The other spellings first, the target last; at the first failed rename the names already
  // renamed hold the new bytes, the rest keep their old ones, and no new file is left.
  IoCode RenameNewFiles(Replacement& slot) {
    HeldBack held(caught_);
    IoCode code = kIoOk;
    for (std::size_t n = 0; n < slot.count; ++n) {
      NewFile& file = slot.files[(n + 1) % slot.count];
      if (code == kIoOk && rename(file.temporary, file.name) == 0) {
        file.state = kUnused;
        continue;
      }
      if (code == kIoOk) code = CodeFromErrno(errno, Direction::kWrite);
      unlink(file.temporary);
      file.state = kUnused;
    }
    return code;
  }

  void RemoveNewFiles(Replacement& slot) {
    HeldBack held(caught_);
    for (std::size_t i = 0; i < slot.count; ++i) {
      NewFile& file = slot.files[i];
      if (file.state != kUnfinished) continue;
      unlink(file.temporary);
      file.state = kUnused;
    }
  }

  static Transfer WriteAll(Handle handle, const std::uint8_t* bytes, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count) {
      ssize_t put = write(handle, bytes + taken, count - taken);
      if (put < 0) {
        if (errno == EINTR) continue;
        return {CodeFromErrno(errno, Direction::kWrite), taken};
      }
      if (put == 0) break;
      taken += static_cast<std::size_t>(put);
    }
    return {kIoOk, taken};
  }

  static IoCode CloseDescriptor(int fd) {
    // Linux releases the descriptor even when close reports EINTR; retrying could close another.
    if (close(fd) == 0 || errno == EINTR) return kIoOk;
    return CodeFromErrno(errno, Direction::kWrite);
  }

  struct Reading {
    bool open;
    Handle handle;
  };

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

  Replacement* FreeReplacement() {
    for (Replacement& slot : replacements_) {
      if (!slot.open && !slot.held) return &slot;
    }
    return nullptr;
  }
  static void Free(Replacement& slot) {
    for (std::size_t i = 0; i < slot.count; ++i) slot.files[i].state = kUnused;
    slot.count = 0;
    slot.open = false;
    slot.held = false;
  }
  Replacement* ReplacementOf(Handle handle) {
    for (Replacement& slot : replacements_) {
      if (slot.open && slot.handle == handle) return &slot;
    }
    return nullptr;
  }

  static inline void (*on_interrupt_)() = nullptr;
  // The handles this host opened: nothing is told to be ours by its number.
  // Static, apart from the object with its table of virtual functions: zero-initialized, they
  // take no room in the executable, and only the pages a run uses are ever touched.
  static inline Reading reading_[4] = {};
  static inline Replacement replacements_[kMaxHeldFiles] = {};
  static inline Replacement* held_[kMaxHeldFiles] = {};
  static inline std::size_t held_count_ = 0;
  sigset_t caught_ = {};
  Refusal refusal_ = Refusal::kNone;
};

constinit Posix the_posix_host;

}  // namespace

void ResolveLetterCase(char* path, std::size_t length) {
  struct stat status;
  int error = 0;
  Resolve(path, length, status, error, true);
}

Host& PosixHost() { return the_posix_host; }
Host& DefaultHost() { return the_posix_host; }

}  // namespace host
