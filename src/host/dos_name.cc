#include "host/dos_name.h"

#include <cstring>

namespace host {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

IoCode TranslateDosName(const char* name, std::size_t length, DriveLookup lookup, char* out,
                        std::size_t capacity, std::size_t& out_length) {
  std::size_t used = 0;
  std::size_t from = 0;
  if (length >= 2 && name[1] == ':' && IsAsciiLetter(name[0])) {
    char letter = name[0];
    if (letter >= 'a') letter = static_cast<char>(letter - 'a' + 'A');
    const char* root = lookup(letter);
    if (root == nullptr || root[0] == '\0') return kPathNotFound;
    for (; root[used] != '\0'; ++used) {
      if (used + 1 >= capacity) return kPathNotFound;
      out[used] = root[used];
    }
    from = 2;
    // "C:NAME" is relative to the drive's current directory, which is its root for us.
    bool rest_is_rooted = from < length && (name[from] == '\\' || name[from] == '/');
    if (from < length && !rest_is_rooted && out[used - 1] != '/') {
      if (used + 1 >= capacity) return kPathNotFound;
      out[used++] = '/';
    }
  }
  if (used + (length - from) >= capacity) return kPathNotFound;
  // A NUL would silently cut the name short where the system reads it. The name is copied
  // whole and its separators turned after, each found by memchr: fewer instructions than a
  // byte at a time.
  std::size_t count = length - from;
  if (std::memchr(name + from, '\0', count) != nullptr) return kPathNotFound;
  std::memcpy(out + used, name + from, count);
  char* end = out + used + count;
  for (char* at = out + used;
       (at = static_cast<char*>(std::memchr(at, '\\', static_cast<std::size_t>(end - at))));) {
    *at++ = '/';
  }
  used += count;
  out[used] = '\0';
  out_length = used;
  return kIoOk;
}

}  // namespace host
