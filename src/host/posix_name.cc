#include "host/posix_name.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_name.h"
#include "host/posix_host.h"

namespace host {

static_assert(kMaxHostPath == PATH_MAX, "a host path is as long as the system allows");

Scratch scratch;

namespace {

const char* DriveFromEnvironment(char letter) {
  char variable[] = "VXDORCNV_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  return getenv(variable);
}

bool HasUnsetDrive(const char* name, std::size_t length) {
  if (length < 2 || name[1] != ':') return false;
  char letter = name[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  const char* root = DriveFromEnvironment(letter);
  return root == nullptr || root[0] == '\0';
}

// Looks in directory for the entry that equals component ignoring case, the first in byte order,
// and writes it over component. False with error ENOENT when there is none, or with the errno of
// the open or the listing that failed: then nothing can be told about the name.
bool FindLetterCase(const char* directory, char* component, std::size_t length, int& error) {
  // getdents64 rather than opendir: opendir allocates, and nothing here may.
  int fd;
  do {
    fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return false;
  }
  char best[NAME_MAX + 1];
  bool found = false;
  error = ENOENT;
  char* entries = scratch.entries;
  for (;;) {
    ssize_t got = getdents64(fd, entries, sizeof scratch.entries);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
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
  if (error != ENOENT) return false;
  if (found) memcpy(component, best, length);
  return found;
}

}  // namespace

bool EqualIgnoringCase(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool SpelledInLowerCase(const char* name, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (name[i] >= 'a' && name[i] <= 'z') return true;
  }
  return false;
}

IoCode TranslateName(const char* name, std::size_t length, char* path, std::size_t& path_length,
                     Refusal& refusal) {
  IoCode code =
      TranslateDosName(name, length, DriveFromEnvironment, path, kMaxHostPath, path_length);
  if (code != kIoOk && HasUnsetDrive(name, length)) refusal = Refusal::kNoDriveVariable;
  return code;
}

// The stat of each part doubles as the look-up of the whole, so that callers need not ask again.
bool Resolve(char* path, std::size_t length, struct stat& status, int& error, LastPart last_part) {
  bool examined = false;
  auto look = [&](const char* at, bool last) {
    bool exists = (last && last_part == LastPart::kNoFollow ? lstat(at, &status)
                                                             : stat(at, &status)) == 0;
    error = errno;
    return exists;
  };
  for (std::size_t start = 0; start < length;) {
    while (start < length && path[start] == '/') ++start;
    // The separator found by memchr, which costs fewer instructions than a byte at a time.
    const void* separator = memchr(path + start, '/', length - start);
    std::size_t end = separator != nullptr
                          ? static_cast<std::size_t>(static_cast<const char*>(separator) - path)
                          : length;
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
      if (dots || error != ENOENT || component > NAME_MAX) {
        if (!last && error == ENOENT) error = ENOTDIR;
        return false;
      }
      // The directory is the path up to this part, cut there for the look-up; the part itself
      // waits in a copy meanwhile.
      char part[NAME_MAX + 1];
      memcpy(part, path + start, component);
      path[start] = '\0';
      bool found = FindLetterCase(start == 0 ? "." : path, part, component, error);
      memcpy(path + start, part, component);
      if (!found) {
        // Not there in any letter case; a directory that could not be listed keeps its cause.
        if (!last && error == ENOENT) error = ENOTDIR;
        return false;
      }
      // The last part needs its own status; a later part's stat tells about this one.
      if (last) {
        if (last_part == LastPart::kCaseOnly) return true;
        path[end] = '\0';
        exists = look(path, true);
        path[end] = saved;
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
    return last_part == LastPart::kCaseOnly || look(path, false);
  }
  return true;
}

void ResolveLetterCase(char* path, std::size_t length) {
  struct stat status;
  int error = 0;
  Resolve(path, length, status, error, LastPart::kFollow);
}

}  // namespace host
