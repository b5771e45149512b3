#include "door/door_sys.h"

namespace door {

namespace {

// The record number (line 26) is 1: VXDOORS.DAT gives none. A password (line 14) is never
// written.
constexpr char kSource[] =
    "COM{local=0}{port}:\n{rate}\n8\n{node}\n{rate}\nY\nN\nY\nY\n{name}\n"  // 1-10
    "\n\n\n\n{level}\n1\n{mm}/{dd}/{yy}\n{seconds}\n{minutes}\nGR\n"        // 11-20
    "24\nN\n\n0\n\n1\nZ\n0\n0\n0\n"                                         // 21-30
    "32767\n\n\n\n{sysop}\n{name}\n00:00\nY\nN\nN\n"                        // 31-40
    "7\n0\n{mm}/{dd}/{yy}\n{hh}:{min}\n{hh}:{min}\n99\n0\n0\n0\n\n"         // 41-50
    "0\n0\n";                                                               // 51-52
constexpr auto kLayout = layout::Compile<layout::CompiledSize(kSource)>(kSource);

}  // namespace

void WriteDoorSys(text::TextFile& target, const DropFacts& facts) {
  WriteLayout(target, kLayout.bytes, kKitLineCut, facts);
}

}  // namespace door
