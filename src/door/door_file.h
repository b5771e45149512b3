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

// Reads lines 1 to 11 of source, open for reading at its start, into fields. Returns false at the
// first read that fails (the I/O result already taken); no later line is read then.
bool ReadDoorFile(text::TextFile& source, DoorFields& fields);

// Writes the twelve lines to target, just created. Tests nothing: a failed write stays pending and
// shows when target is closed.
void WriteDoorInfo(text::TextFile& target, const BoardSettings& settings, const DoorFields& fields);

}  // namespace door
