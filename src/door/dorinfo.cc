/*
 * Fills a fixed DORINFO layout, compiled at build time, with one caller's and board's facts
 * through WriteLayout.
 */
#include "door/dorinfo.h"

namespace door {

namespace {

constexpr char kSource[] =
    "{board}\n"
    "{sysop-first}\n"
    "{sysop-last}\n"
    "COM{port}\n"
    "{speed} BAUD,N,8,1\n"
    " 0\n"
    "{first-name}\n"
    "{last-name}\n"
    "\n"
    " 1\n"
    "{level}\n"
    "{minutes-text}\n";
constexpr auto kLayout = layout::Compile<layout::CompiledSize(kSource)>(kSource);

}  // namespace

void WriteDorinfo(text::TextFile& target, const DropFacts& facts) {
  // The cut equals the line buffer's own capacity, so it shortens nothing further.
  WriteLayout(target, kLayout.bytes, ShortString::kCapacity, facts);
}

}  // namespace door
