#pragma once
// DOOR.SYS: 52 lines, of which readers of the original form stop after 31.

#include "door/drop_file.h"

namespace door {

// Tests nothing: a failed write stays pending and shows when target is closed.
void WriteDoorSys(text::TextFile& target, const DropFacts& facts);

}  // namespace door
