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

}  // namespace host
