#pragma once
// The door files: which lines of VXDOORS.DAT carry which facts about the caller, how each is
// reshaped, and the twelve lines of DORINFO1.DEF.

#include <cstdint>

#include "text/short_string.h"
#include "text/text_file.h"

namespace door {

using text::ShortString;

// What the board's command line gives for DORINFO1.DEF.
struct BoardSettings {
  ShortString BbsName;
  ShortString SysopFirstName;
  ShortString SysopLastName;
};

// What VXDOORS.DAT gives, already in the form DORINFO1.DEF wants.
struct DoorFields {
  ShortString UserFirstName;
  ShortString UserLastName;
  ShortString PortLine;
  ShortString SpeedLine;
  ShortString MinutesLeft;
  std::int16_t SecurityLevel = 0;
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

// Reads lines 1 to 11 of source, open for reading at its start, into fields. Stops at the first
// read that fails; no later line is read then. A file cut off before line 11's number is
// refused, since its door would run for a caller with no name, level or time.
ReadOutcome ReadDoorFile(text::TextFile& source, DoorFields& fields);

// Writes the twelve lines to target, just created. Tests nothing: a failed write stays pending and
// shows when target is closed.
void WriteDoorInfo(text::TextFile& target, const BoardSettings& settings, const DoorFields& fields);

}  // namespace door
