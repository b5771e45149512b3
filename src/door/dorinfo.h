#pragma once
// DORINFOn.DEF: twelve lines, the caller's name, port, speed and time shaped as its doors read
// them.

#include "door/drop_file.h"

namespace door {

// Tests nothing: a failed write stays pending and shows when target is closed.
void WriteDorinfo(text::TextFile& target, const DropFacts& facts);

}  // namespace door
