#pragma once
// VXDOORS.DAT: which of its lines carry which facts about the caller, read into one record as
// they stand; each drop-file format shapes them its own way.

#include <cstdint>

#include "text/short_string.h"
#include "text/text_file.h"

namespace door {

using text::ShortString;

// What the board's command line gives for the drop files.
struct BoardSettings {
  ShortString BbsName;
  ShortString SysopFirstName;
  ShortString SysopLastName;
};

// The caller as VXDOORS.DAT tells it, each line as read.
struct Caller {
  ShortString FullName;            // line 2
  ShortString FirstName;           // line 4
  ShortString Speed;               // line 5
  ShortString Port;                // line 6
  ShortString MinutesLeft;         // line 7, a text: an empty line would shift the lines after it
  std::int16_t SecurityLevel = 0;  // line 11, its number's low 16 bits
};

// How the reading of VXDOORS.DAT ended.
enum class ReadEnd : std::uint8_t {
  kComplete,
  kReadFailed,       // a read failed with code
  kLevelNotANumber,  // line 11's word is no number (code 106)
  kEndsBeforeLevel,  // the readable content ended before any byte of line 11's number
};

struct ReadOutcome {
  ReadEnd end = ReadEnd::kComplete;
  text::IoCode code = 0;  // kReadFailed and kLevelNotANumber: the I/O result, already taken
};

// Reads lines 1 to 11 of source, open for reading at its start, into caller. Stops at the first
// read that fails; no later line is read then. A file cut off before line 11's number is
// refused, since its door would run for a caller with no name, level or time.
ReadOutcome ReadDoorFile(text::TextFile& source, Caller& caller);

}  // namespace door
