#pragma once
// CHAIN.TXT: 37 lines, as the board that made the format writes them.

#include "door/drop_file.h"

namespace door {

// Tests nothing: a failed write stays pending and shows when target is closed.
void WriteChainTxt(text::TextFile& target, const DropFacts& facts);

}  // namespace door
