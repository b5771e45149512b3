#include "host/posix_replacement.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "host/posix_host.h"
#include "host/posix_name.h"

namespace host {

namespace {

// The target and the other spellings of its name.
constexpr std::size_t kMaxSpellings = 1 + kMaxOtherSpellings;
constexpr char kStem[] = ".vxdorcnv-";
constexpr char kSuffix[] = ".tmp";
constexpr std::size_t kRandomBytes = 8;
constexpr std::size_t kTemporaryRoom = sizeof kStem - 1 + 2 * kRandomBytes + sizeof kSuffix;
// How often a fresh name of our own is drawn when the one drawn is taken.
constexpr int kNameTries = 8;

enum FileState : sig_atomic_t {
  kUnused,
  kUnfinished,  // ours, not yet in its place
  kRemoved,     // was unfinished; removed, so it must never take its name
};

// One spelling's new file.
struct NewFile {
  // Read by the signal handlers, which also read named and temporary: those are set first.
  volatile sig_atomic_t state;
  int fd;
  bool named;      // on disk under temporary: the system could not keep it unnamed
  bool existed;    // an entry of its name stood there when it was looked at: a file or a link
  bool replacing;  // that entry is a regular file, whose mode and owner the new one takes
  mode_t mode;
  uid_t uid;
  gid_t gid;
  char name[NAME_MAX + 1];
  char temporary[kTemporaryRoom];
};

enum class Stage : std::uint8_t { kFree, kOpen, kHeld };

struct Replacement {
  Stage stage;
  int directory;  // the door directory, opened once: every step is taken relative to it
  std::size_t count;
  std::size_t held_as;           // its place in the order of closing
  NewFile files[kMaxSpellings];  // files[0] is the target itself, put in place last
};

// Zero-initialized, so they take no room in the executable, and only what a run uses is touched.
Replacement replacements[kMaxHeldFiles];
// How many slots from the first have ever been taken: the others are never looked at, so that
// their pages stay untouched. Set before a slot holds a file, for the signal handlers.
volatile sig_atomic_t slots_used = 0;
std::size_t held_count = 0;
// What the system refused once it refuses again, so it is asked no more.
bool unnamed_refused = false;     // O_TMPFILE, on this file system or kernel
bool empty_path_refused = false;  // a link by AT_EMPTY_PATH, which needs a capability
bool proc_missing = false;        // /proc/self/fd, through which a descriptor is linked otherwise
bool named_caught = false;

// Every signal that can be held back is, from the moment a name of ours appears on disk to the
// moment it is ours no more, so that no handler can miss a file that is ours or remove one that
// is not, and nothing but SIGKILL can end the process halfway.
class HeldBack {
 public:
  HeldBack() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~HeldBack() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldBack(const HeldBack&) = delete;
  HeldBack& operator=(const HeldBack&) = delete;

 private:
  sigset_t before_;
};

void MarkUnfinished(NewFile& file) {
  // A handler that sees the state must see what it names.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  file.state = kUnfinished;
}

int RetryOpenAt(int directory, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = openat(directory, name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

IoCode Refuse(Refusal& refusal, Refusal why) {
  refusal = why;
  return kAccessDenied;
}

// A fresh name of our own for file.temporary: drawn from the kernel's random numbers, so that
// nobody can plant a link under it beforehand.
bool DrawTemporaryName(NewFile& file) {
  std::uint8_t random[kRandomBytes];
  ssize_t got;
  do {
    got = getrandom(random, sizeof random, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof random)) {
    if (got >= 0) errno = EIO;
    return false;
  }
  char* at = file.temporary;
  memcpy(at, kStem, sizeof kStem - 1);
  at += sizeof kStem - 1;
  for (std::uint8_t byte : random) {
    *at++ = "0123456789abcdef"[byte >> 4];
    *at++ = "0123456789abcdef"[byte & 0xF];
  }
  memcpy(at, kSuffix, sizeof kSuffix);
  return true;
}

// Where the system cannot make an unnamed file: one under a fresh name of our own, created
// exclusively, so that no link planted there can make us write elsewhere.
IoCode CreateNamedTemporary(int directory, NewFile& file, mode_t mode) {
  if (!named_caught) {
    CatchSignalsForNamedTemporaries();
    named_caught = true;
  }
  for (int tries = 0; tries < kNameTries; ++tries) {
    if (!DrawTemporaryName(file)) return CodeFromErrno(errno, IoDirection::kWrite);
    HeldBack held;
    int fd = RetryOpenAt(directory, file.temporary,
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
    if (fd >= 0) {
      file.fd = fd;
      file.named = true;
      MarkUnfinished(file);
      return kIoOk;
    }
    if (errno != EEXIST) return CodeFromErrno(errno, IoDirection::kWrite);
  }
  return CodeFromErrno(EEXIST, IoDirection::kWrite);
}

// Until its bytes are in, only we may touch a new file that replaces one; a file under a new
// name gets what the umask leaves of 0666, as any new file does.
IoCode CreateNewFile(int directory, NewFile& file) {
  mode_t mode = file.replacing ? 0600 : 0666;
  if (!unnamed_refused) {
    // Readable too, so that its bytes can still be copied should no link be able to name it.
    int fd = RetryOpenAt(directory, ".", O_TMPFILE | O_RDWR | O_NOCTTY, mode);
    if (fd >= 0) {
      file.fd = fd;
      file.named = false;
      MarkUnfinished(file);
      return kIoOk;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) return CodeFromErrno(errno, IoDirection::kWrite);
    unnamed_refused = true;
  }
  return CreateNamedTemporary(directory, file, mode);
}

// Closes what is still open, removes what did not take its name, and frees the slot. Returns
// the first failed close.
IoCode Discard(Replacement& slot) {
  IoCode code = kIoOk;
  bool named = false;
  for (std::size_t i = 0; i < slot.count; ++i) {
    named |= slot.files[i].state == kUnfinished && slot.files[i].named;
  }
  // Only a name on disk needs the signals held back; an unnamed file goes with its descriptor.
  sigset_t all, before;
  sigfillset(&all);
  if (named) sigprocmask(SIG_BLOCK, &all, &before);
  for (std::size_t i = 0; i < slot.count; ++i) {
    NewFile& file = slot.files[i];
    if (file.state == kUnused) continue;
    if (file.fd >= 0) {
      IoCode closed = CloseDescriptor(file.fd);
      if (code == kIoOk) code = closed;
      file.fd = -1;
    }
    if (file.state == kUnfinished && file.named) unlinkat(slot.directory, file.temporary, 0);
    file.state = kUnused;
  }
  if (named) sigprocmask(SIG_SETMASK, &before, nullptr);
  close(slot.directory);
  slot.count = 0;
  slot.stage = Stage::kFree;
  return code;
}

void Drop(Replacement& slot, std::size_t index) {
  for (std::size_t i = index + 1; i < slot.count; ++i) {
    memcpy(slot.files[i - 1].name, slot.files[i].name, sizeof slot.files[i].name);
  }
  --slot.count;
}

// Lists every entry of the directory whose name equals own ignoring case. files[0], the target,
// is own when it is there, when no other spelling is, or when own is spelled in lower case (it
// is then created beside the others); else the first of them in byte order, as the letter case
// of any name is found.
IoCode ListSpellings(Replacement& slot, const char* own, std::size_t length, Refusal& refusal) {
  bool own_target = SpelledInLowerCase(own, length);
  std::size_t count = 0;
  char* entries = scratch.entries;
  for (;;) {
    ssize_t got = getdents64(slot.directory, entries, sizeof scratch.entries);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CodeFromErrno(errno, IoDirection::kRead);
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (strlen(name) != length || !EqualIgnoringCase(name, own, length)) continue;
      if (memcmp(name, own, length) == 0) {
        own_target = true;
        continue;
      }
      if (count == kMaxSpellings) return Refuse(refusal, Refusal::kTooManySpellings);
      memcpy(slot.files[count].name, name, length + 1);
      ++count;
    }
  }
  if (own_target || count == 0) {
    if (count == kMaxSpellings) return Refuse(refusal, Refusal::kTooManySpellings);
    memcpy(slot.files[count].name, slot.files[0].name, sizeof slot.files[0].name);
    memcpy(slot.files[0].name, own, length);
    slot.files[0].name[length] = '\0';
    ++count;
  } else {
    std::size_t least = 0;
    for (std::size_t i = 1; i < count; ++i) {
      if (memcmp(slot.files[i].name, slot.files[least].name, length) < 0) least = i;
    }
    char swap[NAME_MAX + 1];
    memcpy(swap, slot.files[0].name, sizeof swap);
    memcpy(slot.files[0].name, slot.files[least].name, sizeof swap);
    memcpy(slot.files[least].name, swap, sizeof swap);
  }
  slot.count = count;
  return kIoOk;
}

// Looks at what stands under each spelling: a regular file that may be replaced, whose mode and
// owner go to the new one; a link, replaced itself by a new regular file; nothing (gone since
// it was listed). Anything else, or a file nobody may write, refuses the creation.
IoCode LookAtSpellings(Replacement& slot, Refusal& refusal) {
  struct stat target = {};
  for (std::size_t i = 0; i < slot.count;) {
    NewFile& file = slot.files[i];
    file.existed = false;
    file.replacing = false;
    file.named = false;
    file.fd = -1;
    struct stat status;
    if (fstatat(slot.directory, file.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return CodeFromErrno(errno, IoDirection::kWrite);
      // The target's name still gets its new file; another spelling that went leaves nothing.
      if (i == 0) {
        ++i;
      } else {
        Drop(slot, i);
      }
      continue;
    }
    // The target's own entry found under another spelling: a directory that ignores case. A
    // hard link has another entry of its own, and is served like any other spelling.
    if (i > 0 && slot.files[0].replacing && status.st_dev == target.st_dev &&
        status.st_ino == target.st_ino && status.st_nlink == 1) {
      Drop(slot, i);
      continue;
    }
    file.existed = true;
    if (!S_ISLNK(status.st_mode)) {
      if (!S_ISREG(status.st_mode)) return Refuse(refusal, Refusal::kNotRegularFile);
      // Read-only refuses everyone, root too, as the DOS attribute does.
      if ((status.st_mode & 0222) == 0) return Refuse(refusal, Refusal::kReadOnly);
      // The rename would replace a file we may not write; refuse it as its creation would be.
      // Our own file with its owner's write bit we may write; the system is asked about others.
      // The user is the one the process was started as, which the program never changes.
      bool own_writable = status.st_uid == static_cast<uid_t>(getauxval(AT_EUID)) &&
                          (status.st_mode & S_IWUSR) != 0;
      if (!own_writable && faccessat(slot.directory, file.name, W_OK, AT_EACCESS) != 0) {
        return CodeFromErrno(errno, IoDirection::kWrite);
      }
      file.replacing = true;
      file.mode = status.st_mode & 0777;
      file.uid = status.st_uid;
      file.gid = status.st_gid;
      if (i == 0) target = status;
    }
    ++i;
  }
  return kIoOk;
}

// The old file's owner and group where allowed (an ordinary user cannot give a file away: then
// at least its group, else neither), then its permission bits: a change of owner may clear bits,
// and the umask must not narrow them. Only now, with the bytes in, so that no other user could
// write into the new file before it is complete.
IoCode GiveModeAndOwner(int fd, const NewFile& file) {
  if (!file.replacing) return kIoOk;
  if (fchown(fd, file.uid, file.gid) != 0) fchown(fd, static_cast<uid_t>(-1), file.gid);
  if (fchmod(fd, file.mode) != 0) return CodeFromErrno(errno, IoDirection::kWrite);
  return kIoOk;
}

// Gives the unnamed file behind fd the name, in the directory; -1 with errno when refused.
int LinkUnnamed(int fd, int directory, const char* name) {
  if (!empty_path_refused) {
    if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return -1;
    empty_path_refused = true;
  }
  if (proc_missing) {
    errno = ENOENT;
    return -1;
  }
  char proc[32] = "/proc/self/fd/";
  char digits[12];
  std::size_t count = 0;
  unsigned value = static_cast<unsigned>(fd);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::size_t at = sizeof "/proc/self/fd/" - 1;
  while (count > 0) proc[at++] = digits[--count];
  proc[at] = '\0';
  if (linkat(AT_FDCWD, proc, directory, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == ENOENT) proc_missing = true;
  return -1;
}

// The file took linked as its name; its descriptor is closed now, so that a failed close still
// leaves the old file: the name is then taken away again.
IoCode CloseLinked(int directory, NewFile& file, const char* linked) {
  int fd = file.fd;
  file.fd = -1;
  IoCode code = CloseDescriptor(fd);
  if (code != kIoOk) {
    unlinkat(directory, linked, 0);
    file.state = kUnused;
  }
  return code;
}

// Where no link can name a descriptor (no /proc, no capability), the bytes go to a named
// temporary after all; signals are held back meanwhile, so nothing can leave it behind.
IoCode CopyToNamedTemporary(int directory, NewFile& file) {
  int source = file.fd;
  IoCode code = CreateNamedTemporary(directory, file, file.replacing ? 0600 : 0666);
  if (code != kIoOk) {
    file.fd = source;
    return code;
  }
  std::uint8_t buffer[512];
  for (off_t at = 0; code == kIoOk;) {
    ssize_t got = pread(source, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) code = CodeFromErrno(errno, IoDirection::kRead);
    if (got <= 0) break;
    Transfer put = WriteAll(file.fd, buffer, static_cast<std::size_t>(got));
    if (put.code != kIoOk) code = put.code;
    if (put.count < static_cast<std::size_t>(got) && code == kIoOk) code = kDiskWriteError;
    at += got;
  }
  IoCode released = CloseDescriptor(source);
  if (code == kIoOk) code = released;
  if (code == kIoOk) code = GiveModeAndOwner(file.fd, file);
  IoCode closed = CloseDescriptor(file.fd);
  file.fd = -1;
  return code != kIoOk ? code : closed;
}

// Puts one new file in place. A name that nothing stood under gets it by a link, which refuses
// a name that appeared meanwhile (that one is then replaced like an old file); an old file is
// replaced by a rename from a fresh name of our own.
IoCode PlaceFile(int directory, NewFile& file) {
  if (file.state != kUnfinished) return kFileNotOpen;
  if (!file.named && !file.existed) {
    if (LinkUnnamed(file.fd, directory, file.name) == 0) {
      IoCode code = CloseLinked(directory, file, file.name);
      if (code == kIoOk) file.state = kUnused;
      return code;
    }
    if (errno != EEXIST && !proc_missing) return CodeFromErrno(errno, IoDirection::kWrite);
  }
  for (int tries = 0; !file.named && !proc_missing && tries < kNameTries; ++tries) {
    if (!DrawTemporaryName(file)) return CodeFromErrno(errno, IoDirection::kWrite);
    if (LinkUnnamed(file.fd, directory, file.temporary) == 0) {
      IoCode code = CloseLinked(directory, file, file.temporary);
      if (code != kIoOk) return code;
      file.named = true;
    } else if (errno != EEXIST && !proc_missing) {
      return CodeFromErrno(errno, IoDirection::kWrite);
    }
  }
  if (!file.named && proc_missing) {
    IoCode code = CopyToNamedTemporary(directory, file);
    if (code != kIoOk) return code;
  }
  if (!file.named) return CodeFromErrno(EEXIST, IoDirection::kWrite);
  if (renameat(directory, file.temporary, directory, file.name) != 0) {
    return CodeFromErrno(errno, IoDirection::kWrite);
  }
  file.state = kUnused;
  return kIoOk;
}

Replacement* OpenSlot(Handle handle) {
  for (sig_atomic_t i = 0; i < slots_used; ++i) {
    Replacement& slot = replacements[i];
    if (slot.stage == Stage::kOpen && slot.files[0].fd == handle) return &slot;
  }
  return nullptr;
}

}  // namespace

IoCode CreateReplacementFile(const char* name, std::size_t length, Handle& handle,
                             Refusal& refusal) {
  Replacement* slot = nullptr;
  for (sig_atomic_t i = 0; i < static_cast<sig_atomic_t>(kMaxHeldFiles); ++i) {
    if (replacements[i].stage == Stage::kFree) {
      slot = &replacements[i];
      if (slots_used <= i) slots_used = i + 1;
      break;
    }
  }
  if (slot == nullptr) return kTooManyOpenFiles;
  char* path = scratch.path;
  std::size_t path_length = 0;
  IoCode code = TranslateName(name, length, path, path_length, refusal);
  if (code != kIoOk) return code;
  std::size_t start = path_length;
  while (start > 0 && path[start - 1] != '/') --start;
  std::size_t own_length = path_length - start;
  if (own_length > NAME_MAX) return CodeFromErrno(ENAMETOOLONG, IoDirection::kWrite);
  char own[NAME_MAX + 1];
  memcpy(own, path + start, own_length + 1);
  // The directory is found by its path once, links on the way followed; from then on nothing
  // is looked up by that path again, so nothing can move the rest of the work elsewhere.
  std::size_t directory_length = start;
  if (directory_length == 0) {
    memcpy(path, ".", 2);
    directory_length = 1;
  } else {
    path[directory_length] = '\0';
  }
  struct stat status;
  int error = 0;
  if (!Resolve(path, directory_length, status, error, LastPart::kCaseOnly)) {
    return CodeFromErrno(error == ENOENT ? ENOTDIR : error, IoDirection::kWrite);
  }
  int directory = RetryOpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY, 0);
  if (directory < 0) {
    return CodeFromErrno(errno == ENOENT ? ENOTDIR : errno, IoDirection::kWrite);
  }
  slot->directory = directory;
  slot->count = 0;
  if (own_length == 0) {
    code = Refuse(refusal, Refusal::kNotRegularFile);  // the name is the directory itself
  } else {
    code = ListSpellings(*slot, own, own_length, refusal);
  }
  if (code == kIoOk) code = LookAtSpellings(*slot, refusal);
  for (std::size_t i = 0; i < slot->count && code == kIoOk; ++i) {
    code = CreateNewFile(directory, slot->files[i]);
  }
  if (code != kIoOk) {
    Discard(*slot);
    return code;
  }
  slot->stage = Stage::kOpen;
  handle = slot->files[0].fd;
  return kIoOk;
}

bool IsReplacement(Handle handle) { return OpenSlot(handle) != nullptr; }

Transfer WriteReplacement(Handle handle, const std::uint8_t* bytes, std::size_t count) {
  Replacement* slot = OpenSlot(handle);
  Transfer result = {kIoOk, count};
  for (std::size_t i = 0; slot != nullptr && i < slot->count; ++i) {
    Transfer put = WriteAll(slot->files[i].fd, bytes, count);
    if (put.count < result.count) result.count = put.count;
    if (put.code != kIoOk) {
      result.code = put.code;
      break;
    }
  }
  return result;
}

IoCode CloseReplacement(Handle handle, bool keep) {
  Replacement* slot = OpenSlot(handle);
  if (slot == nullptr) return kFileNotOpen;
  bool removed = false;
  for (std::size_t i = 0; i < slot->count; ++i) removed |= slot->files[i].state == kRemoved;
  IoCode code = kIoOk;
  for (std::size_t i = 0; keep && !removed && i < slot->count && code == kIoOk; ++i) {
    NewFile& file = slot->files[i];
    code = GiveModeAndOwner(file.fd, file);
    // A named temporary is finished now; an unnamed file needs its descriptor to be linked.
    if (code == kIoOk && file.named) {
      code = CloseDescriptor(file.fd);
      file.fd = -1;
    }
  }
  if (!keep || removed || code != kIoOk) {
    IoCode closed = Discard(*slot);
    if (removed) return kFileNotOpen;
    return code != kIoOk ? code : closed;
  }
  slot->stage = Stage::kHeld;
  slot->held_as = held_count++;
  return kIoOk;
}

IoCode PlaceReplacements(std::size_t& placed, Refusal& refusal) {
  refusal = Refusal::kNone;
  placed = 0;
  IoCode code = kIoOk;
  // From the first link or rename to the last, so that no signal ends the run with some names
  // new and the others old, or with a name of ours left behind.
  HeldBack held;
  for (std::size_t order = 0; order < held_count; ++order) {
    for (sig_atomic_t i = 0; i < slots_used; ++i) {
      Replacement& slot = replacements[i];
      if (slot.stage != Stage::kHeld || slot.held_as != order) continue;
      // The other spellings first, the target last: after a failure the names already placed
      // hold the new bytes, the rest their old ones, and no new file is left.
      for (std::size_t n = 0; n < slot.count && code == kIoOk; ++n) {
        code = PlaceFile(slot.directory, slot.files[(n + 1) % slot.count]);
      }
      if (code == kIoOk) ++placed;
      Discard(slot);
    }
  }
  held_count = 0;
  return code;
}

void RemoveUnfinishedReplacements() {
  for (sig_atomic_t i = 0; i < slots_used; ++i) {
    Replacement& slot = replacements[i];
    for (std::size_t n = 0; n < slot.count; ++n) {
      NewFile& file = slot.files[n];
      if (file.state != kUnfinished) continue;
      if (file.named) unlinkat(slot.directory, file.temporary, 0);
      file.state = kRemoved;
    }
  }
}

}  // namespace host
