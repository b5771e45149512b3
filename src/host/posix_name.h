#pragma once
// How the Linux host finds a DOS-style name on its file system: a drive letter through its
// environment variable, backslashes as separators, and each part of the path in the letter case
// its directory holds.

#include <cstddef>

#include "host/host.h"

struct stat;

namespace host {

// Room for a host path and its NUL.
inline constexpr std::size_t kMaxHostPath = 4096;

// The room of the host's file work, used by one request at a time: the host path of the name
// being worked on, and a block of directory entries. Static rather than on the stack, where
// they would push every deeper call onto pages of its own; only the bytes used are touched.
struct Scratch {
  alignas(8) char entries[4096];
  char path[kMaxHostPath];
};
extern Scratch scratch;

// What of the last part of a path Resolve looks at: its status through a link, the link itself,
// or nothing but its letter case (the caller opens it).
enum class LastPart { kFollow, kNoFollow, kCaseOnly };

// The host path of a DOS-style name into path, NUL-terminated, its letter case not yet resolved.
// Refused with kPathNotFound, and refusal kNoDriveVariable for a drive without its variable.
IoCode TranslateName(const char* name, std::size_t length, char* path, std::size_t& path_length,
                     Refusal& refusal);

// Resolves path in place (see ResolveLetterCase) and tells whether all of it exists: true with
// the status of its last part (unless kCaseOnly), or false with the errno of the first part that
// is not there, or of the directory that could not be listed to find its letter case. A missing
// directory on the way comes back as ENOTDIR: DOS tells "path not found" from "file not found".
bool Resolve(char* path, std::size_t length, struct stat& status, int& error, LastPart last_part);

// Whether a and b, of length bytes each, are equal ignoring ASCII letter case.
bool EqualIgnoringCase(const char* a, const char* b, std::size_t length);

// Whether a file's name holds a lower-case ASCII letter. DOS-style names are upper case, so the
// program spells a drop file so only when it wants that very spelling (lower-case names): that
// name is then the file itself, never resolved to another spelling that stands beside it.
bool SpelledInLowerCase(const char* name, std::size_t length);

}  // namespace host
