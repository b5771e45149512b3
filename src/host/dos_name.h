#pragma once
// DOS-style file names (drive letter, backslashes) turned into host paths. Pure string work.

#include <cstddef>

#include "host/io_code.h"

namespace host {

// Gives the directory that stands for a drive letter ('A' to 'Z'), or nullptr when none is set.
using DriveLookup = const char* (*)(char letter);

// Writes the host path for name into out (NUL-terminated) and its length into out_length.
// "\" becomes "/", and a leading "X:" becomes the directory that lookup gives for X. Refused with
// kPathNotFound: a drive without a directory, a NUL byte in the name, a path that does not fit.
IoCode TranslateDosName(const char* name, std::size_t length, DriveLookup lookup, char* out,
                        std::size_t capacity, std::size_t& out_length);

}  // namespace host
