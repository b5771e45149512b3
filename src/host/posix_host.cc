#include "host/posix_host.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "host/dos_name.h"

namespace host {

namespace {

constexpr std::size_t kMaxPath = PATH_MAX;
constexpr int kStandardHandles = 3;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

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
// doubles as the look-up of the whole, so that callers need not ask again.
bool Resolve(char* path, std::size_t length, struct stat& status, int& error) {
  bool examined = false;
  for (std::size_t start = 0; start < length;) {
    while (start < length && path[start] == '/') ++start;
    std::size_t end = start;
    while (end < length && path[end] != '/') ++end;
    std::size_t component = end - start;
    if (component == 0) break;
    examined = true;
    char saved = path[end];
    path[end] = '\0';
    bool exists = stat(path, &status) == 0;
    error = errno;
    path[end] = saved;
    if (!exists) {
      bool dots = (component == 1 && path[start] == '.') ||
                  (component == 2 && path[start] == '.' && path[start + 1] == '.');
      // Only a missing entry is worth a look at its siblings; any other failure belongs to
      // the request that follows.
      if (dots || error != ENOENT || component > NAME_MAX) return false;
      char directory[kMaxPath];
      if (start == 0) {
        memcpy(directory, ".", 2);
      } else {
        memcpy(directory, path, start);
        directory[start] = '\0';
      }
      if (!FindLetterCase(directory, path + start, component)) return false;
      std::size_t rest = end;
      while (rest < length && path[rest] == '/') ++rest;
      // The last part needs its own status; a later part's stat tells about this one.
      if (rest == length) {
        exists = stat(path, &status) == 0;
        error = errno;
        return exists;
      }
    }
    start = end;
  }
  if (!examined) {
    if (length == 0) {
      error = ENOENT;
      return false;
    }
    bool exists = stat(path, &status) == 0;
    error = errno;
    return exists;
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

// The host path of a DOS-style name, resolved; see Resolve for exists, status and error.
IoCode HostPath(const char* name, std::size_t length, char* path, bool& exists, struct stat& status,
                int& error, Refusal& refusal) {
  std::size_t path_length = 0;
  IoCode code = TranslateDosName(name, length, DriveFromEnvironment, path, kMaxPath, path_length);
  if (code != kIoOk) {
    if (HasUnsetDrive(name, length)) refusal = Refusal::kNoDriveVariable;
    return code;
  }
  exists = Resolve(path, path_length, status, error);
  return kIoOk;
}

int RetryOpen(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A file being written under a name of its own until it replaces its target.
struct Replacement {
  // Read by the signal handler: set before the file can exist, cleared after it is gone.
  volatile sig_atomic_t active;
  int fd;
  char temporary[kMaxPath];
  char target[kMaxPath];
};

class Posix final : public Host {
 public:
  IoCode OpenExisting(const char* name, std::size_t length, Handle& handle) override {
    char path[kMaxPath];
    bool exists = false;
    struct stat status;
    int error = 0;
    refusal_ = Refusal::kNone;
    IoCode code = HostPath(name, length, path, exists, status, error, refusal_);
    if (code != kIoOk) return code;
    if (!exists) return CodeFromErrno(error, Direction::kRead);
    // DOS refuses to open a directory as a file; Linux would hand out EISDIR only at the read.
    if (S_ISDIR(status.st_mode)) return kAccessDenied;
    int fd = RetryOpen(path, O_RDONLY | O_NOCTTY);
    if (fd < 0) return CodeFromErrno(errno, Direction::kRead);
    handle = fd;
    return kIoOk;
  }

  IoCode CreateReplacement(const char* name, std::size_t length, Handle& handle,
                           FileKind& kind) override {
    refusal_ = Refusal::kNone;
    Replacement* slot = FreeSlot();
    if (slot == nullptr) return kTooManyOpenFiles;
    bool replacing = false;
    struct stat old;
    int error = 0;
    IoCode code = HostPath(name, length, slot->target, replacing, old, error, refusal_);
    if (code != kIoOk) return code;
    if (replacing) {
      if (S_ISDIR(old.st_mode)) return kAccessDenied;
      if (!S_ISREG(old.st_mode)) return OpenDevice(slot->target, handle, kind);
      // The rename would replace a file we may not write; refuse it as its creation would be.
      if (faccessat(AT_FDCWD, slot->target, W_OK, AT_EACCESS) != 0) {
        return CodeFromErrno(errno, Direction::kWrite);
      }
    } else if (error != ENOENT) {
      return CodeFromErrno(error, Direction::kWrite);
    }

    int fd = CreateTemporary(*slot, replacing ? 0600 : 0666);
    if (fd < 0) return CodeFromErrno(errno, Direction::kWrite);
    // The replacement keeps the old file's permissions, which the umask must not narrow.
    if (replacing && fchmod(fd, old.st_mode & 07777) != 0) {
      error = errno;
      close(fd);
      Discard(*slot);
      return CodeFromErrno(error, Direction::kWrite);
    }
    slot->fd = fd;
    handle = fd;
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

  IoCode Close(Handle handle, bool keep) override {
    if (handle < kStandardHandles) return kIoOk;
    Replacement* slot = SlotOf(handle);
    // Linux releases the descriptor even when close reports EINTR; retrying could close another.
    bool closed = close(handle) == 0 || errno == EINTR;
    if (slot == nullptr) return kIoOk;
    IoCode code = closed ? kIoOk : CodeFromErrno(errno, Direction::kWrite);
    if (code == kIoOk && keep) {
      if (rename(slot->temporary, slot->target) == 0) {
        slot->active = 0;
        return kIoOk;
      }
      code = CodeFromErrno(errno, Direction::kWrite);
    }
    Discard(*slot);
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
    for (Replacement& slot : slots_) {
      if (!slot.active) continue;
      unlink(slot.temporary);
      // Its descriptor may still be closed later; it must not then look like a replacement.
      slot.active = 0;
    }
  }

  void CatchInterrupts(void (*on_interrupt)()) override {
    on_interrupt_ = on_interrupt;
    struct sigaction action = {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    for (int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
    for (int signal : kInterrupts) sigaction(signal, &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
  }

  // Restoring the old dispositions would change nothing the process could still notice, and a
  // default action in the last instructions would report a signal instead of the run's status.
  void BlockInterrupts() override {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int signal : kInterrupts) sigaddset(&interrupts, signal);
    sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  }

  [[noreturn]] void EndProcess(int status) override { _exit(status); }

 private:
  static void Interrupted(int) { on_interrupt_(); }

  Replacement* FreeSlot() {
    for (Replacement& slot : slots_) {
      if (!slot.active) return &slot;
    }
    return nullptr;
  }

  Replacement* SlotOf(Handle handle) {
    for (Replacement& slot : slots_) {
      if (slot.active && slot.fd == handle) return &slot;
    }
    return nullptr;
  }

  IoCode OpenDevice(const char* path, Handle& handle, FileKind& kind) {
    int fd = RetryOpen(path, O_WRONLY | O_NOCTTY | O_TRUNC);
    if (fd < 0) return CodeFromErrno(errno, Direction::kWrite);
    handle = fd;
    kind = KindOf(fd);
    return kIoOk;
  }

  // Creates a new file beside the target, exclusively, so that neither a link planted under its
  // name nor a second converter in the same directory can make us write elsewhere.
  int CreateTemporary(Replacement& slot, mode_t mode) {
    std::size_t length = strlen(slot.target);
    std::size_t directory_end = length;
    while (directory_end > 0 && slot.target[directory_end - 1] != '/') --directory_end;
    static constexpr char kStem[] = ".vxdorcnv-";
    // stem, up to 8 hex digits of the pid, "-", two of the attempt, ".tmp"
    if (directory_end + sizeof kStem + 8 + 1 + 2 + 4 >= kMaxPath) {
      errno = ENAMETOOLONG;
      return -1;
    }
    memcpy(slot.temporary, slot.target, directory_end);
    unsigned pid = static_cast<unsigned>(getpid());
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
      char* at = slot.temporary + directory_end;
      memcpy(at, kStem, sizeof kStem - 1);
      at += sizeof kStem - 1;
      at = WriteHex(at, pid, 8);
      *at++ = '-';
      at = WriteHex(at, attempt, 2);
      memcpy(at, ".tmp", 5);
      slot.active = 1;
      int fd = RetryOpen(slot.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
      if (fd >= 0) return fd;
      int error = errno;
      slot.active = 0;
      if (error != EEXIST) {
        errno = error;
        return -1;
      }
    }
    errno = EEXIST;
    return -1;
  }

  static char* WriteHex(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i)
      at[i] = "0123456789abcdef"[(value >> (4 * (digits - 1 - i))) & 0xF];
    return at + digits;
  }

  void Discard(Replacement& slot) {
    unlink(slot.temporary);
    slot.active = 0;
  }

  static inline void (*on_interrupt_)() = nullptr;
  Replacement slots_[2] = {};
  Refusal refusal_ = Refusal::kNone;
};

constinit Posix the_posix_host;

}  // namespace

void ResolveLetterCase(char* path, std::size_t length) {
  struct stat status;
  int error = 0;
  Resolve(path, length, status, error);
}

Host& PosixHost() { return the_posix_host; }
Host& DefaultHost() { return the_posix_host; }

}  // namespace host
